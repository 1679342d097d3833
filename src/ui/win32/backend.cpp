#include "ui/win32/backend.h"

#include <commctrl.h>

#include <cstring>
#include <unordered_map>

#include "os/win32/utf8.h"
#include "resource.h"
#include "ui/comctrls.h"
#include "ui/extctrls.h"
#include "ui/forms.h"
#include "ui/sysutils.h"

namespace ui::win32 {
namespace {

using os::win32::Narrow;
using os::win32::Widen;

constexpr char kPanelClass[] = "TPanel";
constexpr wchar_t kPanelClassW[] = L"TPanel";
constexpr int kIconId = IDI_KESTROVA;

Win32Backend* backend = nullptr;  // the one window system of the process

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
class Peer : public Interface, public Base {
 public:
  explicit Peer(TControl& model) : Base(model) {}
  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(this->Window()); }
  void SetText(const std::string& text) override { SetWindowTextW(this->Window(), Widen(text).c_str()); }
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
  std::unordered_map<int, Control*> children_;
};

// The window procedure of forms and panels: one read of the window's own data finds the
// container, one look-up in its table the control. (A window property costs a round trip to
// the server under Wine, ~20 us, and a tree sends its parent a notification for every item it
// deletes.)
LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(
                          reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<Container*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // The messages of the creation itself go to the default handling: the control takes its
  // window only once it is made.
  if (self && self->Window()) {
    if (Control* control = self->About({message, wParam, lParam, false})) {
      Message reflected{message, wParam, lParam, true};
      if (control->OnMessage(reflected)) return reflected.result;
    }
    Message own{message, wParam, lParam, false};
    if (self->OnMessage(own)) return own.result;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

Container* ContainerOf(HWND window) {
  if (!window || GetWindowLongPtrW(window, GWLP_WNDPROC) !=
                     reinterpret_cast<LONG_PTR>(Backstop<ContainerProc>)) {
    return nullptr;
  }
  return reinterpret_cast<Container*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

Container& ContainerOf(WindowPeer& parent) {
  Container* container = ContainerOf(reinterpret_cast<HWND>(parent.Handle()));
  if (!container) throw Exception("A control's parent is no form or panel");
  return *container;
}

void Control::Attach(HWND window, Container* parent) {
  if (!window) throw Exception("Unable to create the window of " + model_.Name());
  window_ = window;
  if (parent) {
    parent_ = parent;
    parent->children_[Id()] = this;
  }
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(backend->Font(model_.Layout().font)),
               FALSE);
}

Control::~Control() {
  if (parent_) parent_->children_.erase(Id());
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

HWND CreateChild(const wchar_t* className, DWORD style, DWORD exStyle, TControl& model,
                 Container& parent, Container* self = nullptr) {
  return CreateWindowExW(exStyle, className, Widen(model.Caption()).c_str(),
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style |
                             (model.Enabled() ? 0 : WS_DISABLED),
                         0, 0, 0, 0, parent.Window(),
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(model.Layout().id)),
                         backend->Instance(), self);
}

// A label sizes itself to its text.
class Label final : public Peer<WindowPeer> {
 public:
  Label(TControl& label, Container& parent) : Peer(label) {
    Attach(CreateChild(WC_STATICW, SS_LEFT | SS_NOPREFIX, 0, label, parent), &parent);
    SetText(label.Caption());
  }
  // The size goes first: the static repaints itself at once when its text changes, and a
  // resize after that repaints only the new strip, beside the old text's wrapped first line.
  void SetText(const std::string& text) override {
    HDC dc = GetDC(Window());
    HGDIOBJ old = SelectObject(dc, backend->Font(Model().Layout().font));
    SIZE size{};
    const std::wstring wide = Widen(text);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(Window(), dc);
    SetWindowPos(Window(), nullptr, 0, 0, size.cx, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Peer::SetText(text);
  }
  void SetBounds(const Bounds& b) override {
    // Keep the size the text gave; only the place comes from the layout.
    SetWindowPos(Window(), nullptr, b.left, b.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  bool OnMessage(Message& m) override {
    if (!m.reflected || m.message != WM_CTLCOLORSTATIC) return false;
    auto dc = reinterpret_cast<HDC>(m.wParam);
    SetTextColor(dc, GetSysColor(Model().Layout().font.color == TColor::clCaptionText
                                     ? COLOR_CAPTIONTEXT
                                     : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    m.result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    return true;
  }
};

// A push button. It reports its focus (BS_NOTIFY), so that the default-button look follows the
// focus as the dialog manager has it: Enter presses the button that looks so. The look is set
// once the focus change is done: the dialog manager resets the looks after it moves the focus
// with Tab, and knows no button inside a panel.
class Button final : public Peer<WindowPeer> {
 public:
  Button(TBitBtn& button, Container& parent) : Peer(button), button_(button) {
    Attach(CreateChild(WC_BUTTONW, BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP, 0, button, parent),
           &parent);
  }
  bool OnMessage(Message& m) override {
    if (!m.reflected) return false;
    if (m.message == kLater) {
      const LONG_PTR look = GetFocus() == Window() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      if ((GetWindowLongPtrW(Window(), GWL_STYLE) & BS_TYPEMASK) != look) {
        SendMessageW(Window(), BM_SETSTYLE, static_cast<WPARAM>(look), TRUE);
      }
      return true;
    }
    if (m.message != WM_COMMAND) return false;
    switch (HIWORD(m.wParam)) {
      case BN_CLICKED:
      case BN_DOUBLECLICKED:  // the second press of a double click, with BS_NOTIFY
        button_.Click();
        return true;
      case BN_SETFOCUS:
      case BN_KILLFOCUS:
        PostMessageW(GetParent(Window()), kLater, static_cast<WPARAM>(Id()),
                     reinterpret_cast<LPARAM>(Window()));
        return true;
      default:
        return false;
    }
  }

 private:
  TBitBtn& button_;
};

// A read-only edit of many lines; lines are not wrapped, so each stays one line.
class Memo final : public Peer<WindowPeer> {
 public:
  Memo(TControl& memo, Container& parent) : Peer(memo) {
    Attach(CreateChild(WC_EDITW,
                       WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                           ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                       WS_EX_CLIENTEDGE, memo, parent),
           &parent);
    SetWindowSubclass(Window(), KeysOfItsOwn, 0, 0);
  }

 private:
  // An edit of many lines wants every key, Tab too; read-only, it leaves Tab and Shift+Tab to
  // the dialog manager, which moves the focus on to the buttons.
  static LRESULT CALLBACK KeysOfItsOwn(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR) {
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, KeysOfItsOwn, id);
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message != WM_GETDLGCODE) return result;
    return result & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
  }
};

// The finder: a picture of our own class, painted from an image list of its two pictures,
// with a tooltip. A press of the left button on it starts its drag; its window holds the
// capture until the release, and reports every move and the release to the model.
constexpr wchar_t kFinderClass[] = L"KestrovaFinder";

class Finder final : public Peer<WindowPeer> {
 public:
  Finder(TFinder& finder, Container& parent) : Peer(finder), finder_(finder) {
    const FinderLayout& p = finder.Pictures();
    pictures_ = reinterpret_cast<HIMAGELIST>(
        backend->CreateImageList({p.picture, p.takenPicture}, p.pictureSize));
    RegisterOnce();
    Attach(CreateChild(kFinderClass, 0, 0, finder, parent), &parent);
    SetWindowLongPtrA(Window(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    INITCOMMONCONTROLSEX tips{sizeof tips, ICC_BAR_CLASSES};
    InitCommonControlsEx(&tips);
    tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           GetAncestor(parent.Window(), GA_ROOT), nullptr, backend->Instance(),
                           nullptr);
    if (tip_) {
      TOOLINFOA tool{};
      tool.cbSize = sizeof tool;
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = parent.Window();
      tool.uId = reinterpret_cast<UINT_PTR>(Window());
      tool.lpszText = const_cast<char*>(p.hint);
      SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  ~Finder() override {
    if (Window()) SetWindowLongPtrA(Window(), GWLP_USERDATA, 0);
    if (tip_) DestroyWindow(tip_);
    backend->DestroyImageList(reinterpret_cast<std::uintptr_t>(pictures_));
  }

 private:
  static void RegisterOnce() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(backend->Instance(), kFinderClass, &wc)) return;
    wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Backstop<Proc>;
    wc.hInstance = backend->Instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kFinderClass;
    if (!RegisterClassExW(&wc)) throw Exception("Unable to register the finder");
  }
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Finder*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->OnOwnMessage(message, wParam, lParam);
  }
  POINT ScreenPoint(LPARAM lParam) const {
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(Window(), &at);
    return at;
  }
  LRESULT OnOwnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_LBUTTONDOWN:
        // The hint goes while the finder is dragged: it would stand under the pointer.
        if (tip_) {
          SendMessageA(tip_, TTM_ACTIVATE, FALSE, 0);
          SendMessageA(tip_, TTM_POP, 0, 0);
        }
        finder_.DoPress();
        return 0;
      case WM_MOUSEMOVE:
        if (finder_.Dragging()) {
          ::SetCursor(LoadCursor(nullptr, IDC_CROSS));
          const POINT at = ScreenPoint(lParam);
          finder_.CaptureMove(at.x, at.y);
        }
        return 0;
      case WM_LBUTTONUP:
        if (finder_.Dragging()) {
          const POINT at = ScreenPoint(lParam);
          finder_.CaptureClick(at.x, at.y);
        }
        return 0;
      case WM_CAPTURECHANGED:
        // Taken away (another window took it, a menu opened): the drag is cancelled.
        if (tip_) SendMessageA(tip_, TTM_ACTIVATE, TRUE, 0);
        finder_.CaptureCancel();
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Window(), &paint);
        RECT r{};
        GetClientRect(Window(), &r);
        const int size = finder_.Pictures().pictureSize;
        ImageList_Draw(pictures_, finder_.Dragging() ? 1 : 0, dc, (r.right - size) / 2,
                       (r.bottom - size) / 2, ILD_TRANSPARENT);
        EndPaint(Window(), &paint);
        return 0;
      }
      default:
        return DefWindowProcW(Window(), message, wParam, lParam);
    }
  }

  TFinder& finder_;
  HIMAGELIST pictures_ = nullptr;
  HWND tip_ = nullptr;
};

class Tree final : public Peer<TreePeer> {
 public:
  Tree(TTreeView& view, Container& parent) : Peer(view), view_(view) {
    Attach(CreateChild(WC_TREEVIEWW, WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                       WS_EX_CLIENTEDGE, view, parent),
           &parent);
    SendMessageW(Window(), TVM_SETINDENT, ScaleToScreen(19), 0);
  }
  ~Tree() override {
    if (struckOut_) DeleteObject(struckOut_);
  }

  TreeItem InsertItem(TreeItem parent, TTreeNode* node, const char* text) override {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? reinterpret_cast<HTREEITEM>(parent) : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    Widen(text, itemText_);
    insert.item.pszText = itemText_.data();
    insert.item.lParam = reinterpret_cast<LPARAM>(node);
    auto item = static_cast<TreeItem>(
        SendMessageW(Window(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    if (!item) throw Exception("Unable to insert a node into the tree");
    return item;
  }
  void DeleteItem(TreeItem item) override {
    SendMessageW(Window(), TVM_DELETEITEM, 0, static_cast<LPARAM>(item));
  }
  void SetItem(TreeItem item, TTreeNode* node, const char* text) override {
    TVITEMA tv{};
    tv.mask = TVIF_TEXT | TVIF_PARAM;
    tv.hItem = reinterpret_cast<HTREEITEM>(item);
    tv.pszText = const_cast<char*>(text);
    tv.lParam = reinterpret_cast<LPARAM>(node);
    SendMessageA(Window(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  }
  void SetImageIndex(TreeItem item, int index) override {
    TVITEMW tv{};
    tv.mask = TVIF_IMAGE;
    tv.hItem = reinterpret_cast<HTREEITEM>(item);
    tv.iImage = index;
    SendMessageW(Window(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  }
  void SelectItem(TreeItem item) override {
    SendMessageW(Window(), TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item));
  }
  TTreeNode* SelectedNode() override {
    return NodeOf(reinterpret_cast<HTREEITEM>(
        SendMessageW(Window(), TVM_GETNEXTITEM, TVGN_CARET, 0)));
  }
  bool IsExpanded(TreeItem item) override {
    return (SendMessageW(Window(), TVM_GETITEMSTATE, static_cast<WPARAM>(item), TVIS_EXPANDED) &
            TVIS_EXPANDED) != 0;
  }
  void MakeVisible(TreeItem item) override {
    SendMessageW(Window(), TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(item));
  }
  Bounds ItemScreenRect(TreeItem item) override {
    RECT r{};
    if (item) {
      const auto handle = reinterpret_cast<HTREEITEM>(item);  // asked for in the rectangle
      std::memcpy(&r, &handle, sizeof handle);
      if (!SendMessageW(Window(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) item = 0;
    }
    if (!item) GetClientRect(Window(), &r);
    MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  void Expand(TreeItem item) override {
    // The control asks its parent the first time an item opens; the model has asked already.
    expanding_ = true;
    SendMessageW(Window(), TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(item));
    expanding_ = false;
  }
  void SetRedraw(bool on) override {
    SendMessageW(Window(), WM_SETREDRAW, on, 0);
    if (on) RedrawWindow(Window(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
  }
  void SetImages(std::uintptr_t imageList) override {
    SendMessageW(Window(), TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(imageList));
    SendMessageW(Window(), TVM_SETIMAGELIST, TVSIL_STATE, static_cast<LPARAM>(imageList));
  }

  // The right button: the control's own handling would select nothing and tell us only later.
  bool OnInput(const MSG& msg) override {
    if (msg.message == WM_RBUTTONUP) return true;
    TVHITTESTINFO hit{};
    hit.pt = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageW(Window(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    TTreeNode* node = (hit.flags & TVHT_ONITEM) ? NodeOf(item) : nullptr;
    SetFocus(Window());
    view_.DoRightClick(node, msg.pt.x, msg.pt.y);
    return true;
  }

  // The control's notifications, turned into the tree view's events.
  bool OnMessage(Message& m) override {
    if (!m.reflected) return false;
    if (m.message == kLater) {
      view_.CheckSelection();
      return true;
    }
    if (m.message != WM_NOTIFY) return false;
    // The same layout in both character sets.
    const auto& changes = *reinterpret_cast<const NMTREEVIEWA*>(m.lParam);
    switch (changes.hdr.code) {
      case TVN_SELCHANGEDA:
      case TVN_SELCHANGEDW:
        view_.DoChange(reinterpret_cast<TTreeNode*>(changes.itemNew.lParam));
        return true;
      case NM_CLICK:
        view_.DoClick();
        return true;
      case NM_DBLCLK:
        view_.DoDoubleClick();
        return false;  // the control still opens or closes the node

      case TVN_ITEMEXPANDINGA:
      case TVN_ITEMEXPANDINGW:
        if (changes.action & TVE_EXPAND && !expanding_) {
          const bool allow = view_.DoExpanding(reinterpret_cast<TTreeNode*>(changes.itemNew.lParam));
          m.result = allow ? FALSE : TRUE;
        }
        return true;
      case TVN_ITEMEXPANDEDA:
      case TVN_ITEMEXPANDEDW:
        // Wine's control moves a selection inside a closing item to it after this notice, and
        // reports nothing (Windows' reports it): the selection is checked once it has moved.
        if (changes.action & TVE_COLLAPSE) {
          PostMessageW(GetParent(Window()), kLater, static_cast<WPARAM>(Id()),
                       reinterpret_cast<LPARAM>(Window()));
        }
        return true;
      case NM_CUSTOMDRAW:
        m.result = CustomDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(m.lParam));
        return true;
      default:
        return false;
    }
  }

 private:
  TTreeNode* NodeOf(HTREEITEM item) const {
    TVITEMW tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    if (!item || !SendMessageW(Window(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) {
      return nullptr;
    }
    return reinterpret_cast<TTreeNode*>(tv.lParam);
  }
  // Each item's look is asked of the model as it is painted; the rest is the control's own.
  LRESULT CustomDraw(NMTVCUSTOMDRAW& draw) {
    if (!view_.OnCustomDrawItem) return CDRF_DODEFAULT;
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    const TNodeLook look =
        view_.DoCustomDrawItem(reinterpret_cast<TTreeNode*>(draw.nmcd.lItemlParam));
    // A highlighted item keeps the highlight's colours.
    const bool highlighted = (draw.nmcd.uItemState & CDIS_SELECTED) && GetFocus() == Window();
    if (look.inactiveSelection && !highlighted) {
      draw.clrText = GetSysColor(COLOR_BTNTEXT);
      draw.clrTextBk = GetSysColor(COLOR_BTNFACE);
    } else if (look.grey && !highlighted) {
      draw.clrText = GetSysColor(COLOR_GRAYTEXT);
    }
    if (!look.struckOut) return CDRF_DODEFAULT;
    SelectObject(draw.nmcd.hdc, StruckOutFont());
    return CDRF_NEWFONT;
  }
  // The tree's own font, struck through; made on first use.
  HFONT StruckOutFont() {
    if (!struckOut_) {
      LOGFONTW font{};
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Window(), WM_GETFONT, 0, 0)), sizeof font,
                 &font);
      font.lfStrikeOut = TRUE;
      struckOut_ = CreateFontIndirectW(&font);
    }
    return struckOut_;
  }

  TTreeView& view_;
  bool expanding_ = false;
  HFONT struckOut_ = nullptr;
  std::wstring itemText_;  // the text being inserted, kept to be used again
};

class Panel final : public Peer<WindowPeer, Container> {
 public:
  Panel(TControl& panel, Container& parent) : Peer(panel) {
    Attach(CreateChild(kPanelClassW, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, panel, parent, this),
           &parent);
  }
};

// Where a window's workspace coordinates start on the screen: at the work area, which a
// taskbar at the top or left shifts from the screen's origin. Placements are given in them.
POINT WorkspaceOrigin(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return {monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top};
}

class Form final : public Peer<FormPeer, Container> {
 public:
  // owner: the main form, for a dialog of it; null for the main form itself.
  Form(TForm& form, const std::string& className, HWND owner) : Peer(form), form_(form) {
    // The window system picks the place and size; the client size is set right after.
    Attach(CreateWindowExW(WS_EX_CONTROLPARENT, Widen(className).c_str(),
                           Widen(form.Caption()).c_str(),
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, backend->Instance(),
                           static_cast<Container*>(this)),
           nullptr);
  }

  Bounds GetBounds() override {
    RECT r{};
    GetWindowRect(Window(), &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  Bounds NormalBounds() override {
    if (!IsZoomed(Window()) && !IsIconic(Window())) return GetBounds();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(Window(), &placement);
    const POINT origin = WorkspaceOrigin(Window());
    const RECT& r = placement.rcNormalPosition;
    return {r.left + origin.x, r.top + origin.y, r.right - r.left, r.bottom - r.top};
  }
  void SetBounds(const Bounds& b) override {
    if (IsZoomed(Window()) || IsIconic(Window())) {
      // Off the normal state the bounds given are those it returns to.
      WINDOWPLACEMENT placement{};
      placement.length = sizeof placement;
      GetWindowPlacement(Window(), &placement);
      const POINT origin = WorkspaceOrigin(Window());
      placement.rcNormalPosition = {b.left - origin.x, b.top - origin.y,
                                    b.left - origin.x + b.width, b.top - origin.y + b.height};
      SetWindowPlacement(Window(), &placement);
      return;
    }
    // Moving a form costs a round of messages, ~0.5 ms under Wine, also to where it stands
    // already; placing the form at start asks for its own bounds four times.
    if (b == GetBounds()) return;
    Peer::SetBounds(b);
  }
  Bounds ClientSize() override {
    RECT r{};
    GetClientRect(Window(), &r);
    return {0, 0, r.right, r.bottom};
  }
  void SetClientSize(int width, int height) override {
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(Window(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Window(), GWL_EXSTYLE)));
    SetWindowPos(Window(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  TWindowState GetWindowState() override {
    if (!shown_) return pending_;
    if (IsZoomed(Window())) return TWindowState::wsMaximized;
    if (IsIconic(Window())) return TWindowState::wsMinimized;
    return TWindowState::wsNormal;
  }
  void SetWindowState(TWindowState state) override {
    if (!shown_) {
      pending_ = state;
      return;
    }
    if (state == TWindowState::wsNormal) {
      // Straight to the normal bounds, also from a minimized window that was maximized.
      WINDOWPLACEMENT placement{};
      placement.length = sizeof placement;
      GetWindowPlacement(Window(), &placement);
      placement.flags = 0;
      placement.showCmd = IsWindowVisible(Window()) ? SW_SHOWNORMAL : SW_HIDE;
      SetWindowPlacement(Window(), &placement);
    } else {
      ShowWindow(Window(), state == TWindowState::wsMaximized ? SW_SHOWMAXIMIZED : SW_MINIMIZE);
    }
  }
  bool IsVisible() override { return IsWindowVisible(Window()) != 0; }
  void Show() override {
    if (!shown_) {
      shown_ = true;
      ShowWindow(Window(), pending_ == TWindowState::wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
      UpdateWindow(Window());
      return;
    }
    if (!IsWindowVisible(Window())) ShowWindow(Window(), SW_SHOW);
    SetForegroundWindow(Window());
  }
  void Hide() override { ShowWindow(Window(), SW_HIDE); }
  TForm* FormModel() override { return &form_; }

  bool OnMessage(Message& m) override {
    switch (m.message) {
      case WM_SIZE:
        if (m.wParam != SIZE_MINIMIZED) form_.Realign();
        return true;
      case WM_CLOSE:
        form_.Close();
        return true;
      case DM_GETDEFID: {
        // Asked by the dialog manager on Enter: the focused push button, which has the
        // default look (a form of ours names no default button of its own).
        const HWND focus = GetFocus();
        if (!focus || !IsChild(Window(), focus) ||
            !(SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
          return false;
        }
        m.result = MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
        return true;
      }
      case WM_ACTIVATE:
        // Focus goes back where it was, and at first to the first tab stop.
        if (LOWORD(m.wParam) == WA_INACTIVE) {
          focus_ = GetFocus();
        } else {
          HWND target = focus_ && IsChild(Window(), focus_)
                            ? focus_
                            : GetNextDlgTabItem(Window(), nullptr, FALSE);
          if (target) SetFocus(target);
        }
        return true;
      default:
        // The Find dialog reports to the form that owns it.
        if (backend->FindNotify(m.message, m.lParam)) return true;
        return Container::OnMessage(m);
    }
  }

 private:
  TForm& form_;
  bool shown_ = false;
  TWindowState pending_ = TWindowState::wsNormal;
  HWND focus_ = nullptr;
};

void RegisterContainerClass(HINSTANCE instance, const char* name, bool isForm) {
  const std::wstring wideName = Widen(name);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(instance, wideName.c_str(), &wc)) return;
  wc = {};
  wc.cbSize = sizeof wc;
  wc.style = isForm ? CS_DBLCLKS : 0;
  wc.lpfnWndProc = Backstop<ContainerProc>;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = wideName.c_str();
  if (isForm) {
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  }
  if (!RegisterClassExW(&wc)) throw Exception(std::string("Unable to register ") + name);
}

}  // namespace

void ShowEscapedError() noexcept {
  try {
    // The error being handled, raised again where the application catches and shows it.
    if (Application) Application->Guard([] { throw; });
  } catch (...) {
    // Showing it failed as well (no memory left for the box): nothing is left to show it with.
  }
}

Win32Backend::Win32Backend(HINSTANCE instance) : instance_(instance) {
  backend = this;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi_ <= 0) dpi_ = 96;
}

Win32Backend::~Win32Backend() {
  if (mouseHook_) UnhookWindowsHookEx(mouseHook_);
  for (auto& [key, font] : fonts_) DeleteObject(font);
  if (backend == this) backend = nullptr;
}

HFONT Win32Backend::Font(const TFont& font) {
  const int height = ScaleToScreen(font.height);
  auto key = std::make_tuple(std::string(font.name), height, font.bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  HFONT handle = CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             Widen(font.name).c_str());
  if (!handle) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts_.emplace(key, handle);
  return handle;
}

std::unique_ptr<FormPeer> Win32Backend::CreateForm(TForm& form) {
  const std::string className = "T" + form.Name();
  RegisterContainerClass(instance_, className.c_str(), true);
  auto peer = std::make_unique<Form>(form, className,
                                    mainWindow_ && IsWindow(mainWindow_) ? mainWindow_ : nullptr);
  if (!mainWindow_) mainWindow_ = peer->Window();
  return peer;
}

std::unique_ptr<WindowPeer> Win32Backend::CreatePanel(TControl& panel, WindowPeer& parent) {
  RegisterContainerClass(instance_, kPanelClass, false);
  return std::make_unique<Panel>(panel, ContainerOf(parent));
}

std::unique_ptr<WindowPeer> Win32Backend::CreateLabel(TControl& label, WindowPeer& parent) {
  return std::make_unique<Label>(label, ContainerOf(parent));
}

std::unique_ptr<WindowPeer> Win32Backend::CreateButton(TBitBtn& button, WindowPeer& parent) {
  return std::make_unique<Button>(button, ContainerOf(parent));
}

std::unique_ptr<TreePeer> Win32Backend::CreateTree(TTreeView& tree, WindowPeer& parent) {
  return std::make_unique<Tree>(tree, ContainerOf(parent));
}

std::unique_ptr<WindowPeer> Win32Backend::CreateFinder(TFinder& finder, WindowPeer& parent) {
  return std::make_unique<Finder>(finder, ContainerOf(parent));
}

void Win32Backend::Focus(TControl& control) {
  SetFocus(reinterpret_cast<HWND>(control.Peer()->Handle()));
}

std::unique_ptr<WindowPeer> Win32Backend::CreateMemo(TControl& memo, WindowPeer& parent) {
  return std::make_unique<Memo>(memo, ContainerOf(parent));
}

std::uintptr_t Win32Backend::CreateImageList(const std::vector<int>& bitmapIds, int size) {
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK,
                                     static_cast<int>(bitmapIds.size()), 0);
  if (!list) return 0;
  for (int id : bitmapIds) {
    auto bitmap = static_cast<HBITMAP>(
        LoadImageW(instance_, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    if (!bitmap) continue;
    ImageList_AddMasked(list, bitmap, RGB(255, 0, 255));  // magenta is transparent
    DeleteObject(bitmap);
  }
  return reinterpret_cast<std::uintptr_t>(list);
}

void Win32Backend::DestroyImageList(std::uintptr_t imageList) {
  if (imageList) ImageList_Destroy(reinterpret_cast<HIMAGELIST>(imageList));
}

void Win32Backend::SetTabOrder(const std::vector<WindowPeer*>& controls) {
  // Tab order is the order of the child windows: put them last, one after the other.
  for (WindowPeer* control : controls) {
    SetWindowPos(reinterpret_cast<HWND>(control->Handle()), HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void Win32Backend::SetCursor(int cursor) {
  cursor_ = cursor;
  ::SetCursor(LoadCursor(nullptr, cursor == crHourGlass ? IDC_WAIT : IDC_ARROW));
}

void Win32Backend::ShowMessage(const std::string& text) {
  MessageBoxW(BoxOwner(), Widen(text).c_str(), L"Kestrova", MB_OK | MB_ICONERROR);
}

// A message box belongs to the program's window the user is in, the Find dialog as much as the
// form (as Notepad's do): dismissed, it gives that window back the activation, in front. Owned
// by the form, it left the Find dialog behind the form it belongs to.
HWND Win32Backend::BoxOwner() const {
  if (HWND active = GetActiveWindow()) return active;  // this thread's windows only
  return mainWindow_ && IsWindow(mainWindow_) ? mainWindow_ : nullptr;
}

// One path for a key or button of any of our forms: the form's shortcuts, then the dialog
// manager (Tab, Enter, access keys), then the window it is for.
void Win32Backend::Dispatch(MSG& msg) {
  if (FindDialogMessage(msg)) return;
  Container* root = msg.hwnd ? ContainerOf(GetAncestor(msg.hwnd, GA_ROOT)) : nullptr;
  if (TForm* form = root ? root->FormModel() : nullptr) {
    if (PreTranslate(msg, *form)) return;
    if (IsDialogMessageW(root->Window(), &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

bool Win32Backend::PreTranslate(MSG& msg, TForm& form) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const auto key = static_cast<std::uint16_t>(msg.wParam);
      if (key == VK_MENU && !(msg.lParam & (1 << 30))) altTaken_ = false;  // pressed anew
      if (capture_ && key == VK_ESCAPE) {
        capture_->CaptureCancel();
        return true;
      }
      unsigned shift = ssNone;
      if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
      if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
      if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
      if (!form.DoShortCut({key, shift})) return false;
      // Wine's default handling enters menu mode at Alt's release when the last key it saw go
      // down was Alt: the key the shortcut took never reached it.
      if (shift & ssAlt) altTaken_ = true;
      return true;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (msg.wParam != VK_MENU || !altTaken_) return false;
      altTaken_ = false;
      return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
      // Only the right button asks for the control it is over.
      Container* parent = ContainerOf(GetParent(msg.hwnd));
      Control* control = parent ? parent->Child(msg.hwnd) : nullptr;
      return control && control->OnInput(msg);
    }
    default:
      return false;
  }
}

bool Win32Backend::ProcessMessages() {
  MSG msg;
  while (!quit_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit_ = true;
      break;
    }
    Dispatch(msg);
  }
  return !quit_;
}

void Win32Backend::RunMessageLoop() {
  MSG msg;
  while (!quit_ && GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
  quit_ = true;
}

void Win32Backend::Terminate() {
  if (!quit_) PostQuitMessage(0);
}

void Win32Backend::PostClose(TForm& form) {
  PostMessageW(reinterpret_cast<HWND>(form.Handle()), WM_CLOSE, 0, 0);
}

}  // namespace ui::win32
