#pragma once
// What the win32 backend's files share: a control's window and its peer, the containers that
// hold controls and find the one a message is about, and the backend of the process.
#include <windows.h>

#include <string>
#include <map>

#include "os/win32/utf8.h"
#include "ui/controls.h"
#include "ui/forms.h"
#include "ui/win32/backend.h"

namespace ui::win32 {

extern Win32Backend* backend;  // the one window system of the process

// A message as a control gets it: one its own window received (windows of our own classes), or,
// reflected, one its container received about it: a command, notification or colour request
// from the control. The control sets result when it handles the message.
struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool reflected;
  LRESULT result = 0;
};

class Container;
Container* ContainerOf(HWND window);

// The window of one control, with the model object it shows. Every message about the control
// comes to its OnMessage; what that leaves goes to the default handling.
class Control {
 public:
  explicit Control(TControl& model) : model_(model) {}
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  TControl& Model() const { return model_; }
  HWND Window() const { return window_; }
  int Id() const { return model_.Layout().id; }
  // Gives true when it handled the message, with the answer in m.result.
  virtual bool OnMessage(Message&) { return false; }
  // Input for its window as the message loop takes it, before the dialog manager: the right
  // button. Gives true when it used it.
  virtual bool OnInput(const MSG&) { return false; }

 protected:
  // Takes the window just made; parent is the container it is a child of, or null for a form.
  void Attach(HWND window, Container* parent);

 private:
  friend class Container;
  TControl& model_;
  HWND window_ = nullptr;
  Container* parent_ = nullptr;  // whose table holds this control
};

// A control as the class library sees it: the calls of its peer interface.
template <class Interface, class Base = Control>
class ControlPeer : public Interface, public Base {
 public:
  explicit ControlPeer(TControl& model) : Base(model) {}
  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(this->Window()); }
  void SetText(const std::string& text) override {
    SetWindowTextW(this->Window(), os::win32::Widen(text).c_str());
  }
  void SetEnabled(bool enabled) override {
    // As in a dialog, the focus moves on to the next tab stop first: a disabled window keeps
    // no focus, and a window with none takes no keys at all.
    const HWND window = this->Window();
    if (!enabled && GetFocus() == window) {
      const HWND next = GetNextDlgTabItem(GetAncestor(window, GA_ROOT), window, FALSE);
      if (next && next != window) SetFocus(next);
    }
    EnableWindow(window, enabled);
  }
  void SetBounds(const Bounds& b) override {
    SetWindowPos(this->Window(), nullptr, b.left, b.top, b.width, b.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
};

// A window of our own class that holds controls: a form or a panel. It keeps itself in the
// window (GWLP_USERDATA) and finds the control a message is about by its control ID, as dialog
// code does, in a table of its children.
class Container : public Control {
 public:
  using Control::Control;
  ~Container() override {
    // From here on the window's messages find no control: what remains of this one is going.
    if (Window()) SetWindowLongPtrW(Window(), GWLP_USERDATA, 0);
    for (auto& [id, child] : children_) child->parent_ = nullptr;
  }

  // The form this is, or null for a panel.
  virtual TForm* FormModel() { return nullptr; }
  // The control of ours that is this child window, or null.
  Control* Child(HWND window) const {
    auto it = children_.find(GetDlgCtrlID(window));
    return it != children_.end() && it->second->Window() == window ? it->second : nullptr;
  }

  // The control of ours a message is about, or null.
  Control* About(const Message& m) const {
    HWND from = nullptr;
    int id = 0;
    switch (m.message) {
      case WM_COMMAND:
        from = reinterpret_cast<HWND>(m.lParam);  // null for menus and accelerators
        id = LOWORD(m.wParam);
        break;
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(m.lParam);
        from = header->hwndFrom;
        id = static_cast<int>(header->idFrom);
        break;
      }
      case WM_CTLCOLORSTATIC:
        from = reinterpret_cast<HWND>(m.lParam);
        id = GetDlgCtrlID(from);
        break;
      case kLater:
        from = reinterpret_cast<HWND>(m.lParam);
        id = static_cast<int>(m.wParam);
        break;
      default:
        return nullptr;
    }
    if (!from) return nullptr;
    auto it = children_.find(id);
    if (it != children_.end() && it->second->Window() == from) return it->second;
    // The dialog manager sends the top window the command of a control further down (Enter on
    // a button of a panel): the control's own container knows it.
    const HWND parent = GetParent(from);
    const Container* inner = parent != Window() ? ContainerOf(parent) : nullptr;
    return inner ? inner->About(m) : nullptr;
  }

  bool OnMessage(Message& m) override {
    if (!m.reflected && m.message == WM_SETCURSOR && backend->Cursor() == crHourGlass) {
      ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
      m.result = TRUE;
      return true;
    }
    return false;
  }

 private:
  friend class Control;
  // By control ID: a std::map, whose code the program has anyway, where a hash table cost 2 KB.
  std::map<int, Control*> children_;
};

Container& ContainerOf(WindowPeer& parent);

HWND CreateChild(const wchar_t* className, DWORD style, DWORD exStyle, TControl& model,
                 Container& parent, Container* self = nullptr);

}  // namespace ui::win32
