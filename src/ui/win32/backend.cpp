// The win32 backend's dispatch core: the containers (forms and panels), their window
// procedure, and the table by which a container finds the control a message is about.
#include "ui/win32/internal.h"

#include <commctrl.h>

#include "resource.h"
#include "ui/sysutils.h"

namespace ui::win32 {

Win32Backend* backend = nullptr;

namespace {

using os::win32::Widen;

constexpr char kPanelClass[] = "TPanel";
constexpr wchar_t kPanelClassW[] = L"TPanel";
constexpr int kIconId = IDI_KESTROVA;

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

}  // namespace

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
                 Container& parent, Container* self) {
  return CreateWindowExW(exStyle, className, Widen(model.Caption()).c_str(),
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style |
                             (model.Enabled() ? 0 : WS_DISABLED),
                         0, 0, 0, 0, parent.Window(),
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(model.Layout().id)),
                         backend->Instance(), self);
}

namespace {

class Panel final : public ControlPeer<WindowPeer, Container> {
 public:
  Panel(TControl& panel, Container& parent) : ControlPeer(panel) {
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

class Form final : public ControlPeer<FormPeer, Container> {
 public:
  // owner: the main form, for a dialog of it; null for the main form itself.
  Form(TForm& form, const std::string& className, HWND owner) : ControlPeer(form), form_(form) {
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
    ControlPeer::SetBounds(b);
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

void Win32Backend::Focus(TControl& control) {
  SetFocus(reinterpret_cast<HWND>(control.Window().Handle()));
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

void Win32Backend::ShowNotice(const std::string& text) {
  MessageBoxW(BoxOwner(), os::win32::Widen(text).c_str(), L"Kestrova",
              MB_OK | MB_ICONINFORMATION);
}

}  // namespace ui::win32
