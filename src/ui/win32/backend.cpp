#include "ui/win32/backend.h"

#include <commctrl.h>

#include "resource.h"
#include "ui/comctrls.h"
#include "ui/forms.h"
#include "ui/sysutils.h"

namespace ui::win32 {
namespace {

constexpr char kPanelClass[] = "TPanel";
// Our peer behind a control window; a named property, so the system's classes keep their own
// window data to themselves.
constexpr char kPeerProperty[] = "Kestrova.Peer";
constexpr int kIconId = IDI_KESTROVA;

Win32Backend* backend = nullptr;  // the one window system of the process

class Control;

Control* PeerOf(HWND window) {
  return window ? static_cast<Control*>(GetPropA(window, kPeerProperty)) : nullptr;
}

// One window of ours or of a system class, with the model object it shows.
class Control : public WindowPeer {
 public:
  Control(TControl& model, HWND window) : model_(model), window_(window) {
    if (!window_) throw Exception("Unable to create the window of " + model.Name());
    SetPropA(window_, kPeerProperty, this);
    SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(backend->Font(model.Layout().font)),
                 FALSE);
  }
  ~Control() override {
    if (IsWindow(window_)) {
      RemovePropA(window_, kPeerProperty);
      DestroyWindow(window_);
    }
  }
  TControl& Model() const { return model_; }
  HWND Window() const { return window_; }
  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(window_); }
  void SetText(const std::string& text) override { SetWindowTextA(window_, text.c_str()); }
  void SetEnabled(bool enabled) override { EnableWindow(window_, enabled); }
  void SetBounds(const Bounds& b) override {
    SetWindowPos(window_, nullptr, b.left, b.top, b.width, b.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

 private:
  TControl& model_;
  HWND window_;
};

HWND CreateChild(const char* className, DWORD style, DWORD exStyle, TControl& model,
                 WindowPeer& parent) {
  return CreateWindowExA(exStyle, className, model.Caption().c_str(),
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style |
                             (model.Enabled() ? 0 : WS_DISABLED),
                         0, 0, 0, 0, reinterpret_cast<HWND>(parent.Handle()),
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(model.Layout().id)),
                         backend->Instance(), nullptr);
}

// A label sizes itself to its text.
class Label final : public Control {
 public:
  using Control::Control;
  void SetText(const std::string& text) override {
    Control::SetText(text);
    HDC dc = GetDC(Window());
    HGDIOBJ old = SelectObject(dc, backend->Font(Model().Layout().font));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(Window(), dc);
    SetWindowPos(Window(), nullptr, 0, 0, size.cx, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void SetBounds(const Bounds& b) override {
    // Keep the size the text gave; only the place comes from the layout.
    SetWindowPos(Window(), nullptr, b.left, b.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  COLORREF TextColor() const {
    return GetSysColor(Model().Layout().font.color == TColor::clCaptionText ? COLOR_CAPTIONTEXT
                                                                          : COLOR_WINDOWTEXT);
  }
};

class Tree final : public Control, public TreePeer {
 public:
  Tree(TTreeView& view, HWND window) : Control(view, window), view_(view) {
    SendMessageA(window, TVM_SETINDENT, ScaleToScreen(19), 0);
  }
  TTreeView& View() const { return view_; }

  TreeItem InsertItem(TreeItem parent, TTreeNode* node, const std::string& text) override {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent ? reinterpret_cast<HTREEITEM>(parent) : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>(text.c_str());
    insert.item.lParam = reinterpret_cast<LPARAM>(node);
    auto item = static_cast<TreeItem>(
        SendMessageA(Window(), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    if (!item) throw Exception("Unable to insert a node into the tree");
    return item;
  }
  void DeleteItem(TreeItem item) override {
    SendMessageA(Window(), TVM_DELETEITEM, 0, static_cast<LPARAM>(item));
  }
  void SetImageIndex(TreeItem item, int index) override {
    TVITEMA tv{};
    tv.mask = TVIF_IMAGE;
    tv.hItem = reinterpret_cast<HTREEITEM>(item);
    tv.iImage = index;
    SendMessageA(Window(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  }
  void SelectItem(TreeItem item) override {
    SendMessageA(Window(), TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item));
  }
  TTreeNode* SelectedNode() override {
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageA(Window(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item) return nullptr;
    TVITEMA tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    if (!SendMessageA(Window(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
    return reinterpret_cast<TTreeNode*>(tv.lParam);
  }
  bool IsExpanded(TreeItem item) override {
    return (SendMessageA(Window(), TVM_GETITEMSTATE, static_cast<WPARAM>(item), TVIS_EXPANDED) &
            TVIS_EXPANDED) != 0;
  }
  void Expand(TreeItem item) override {
    // The control asks its parent the first time an item opens; the model has asked already.
    expanding_ = true;
    SendMessageA(Window(), TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(item));
    expanding_ = false;
  }
  bool Expanding() const { return expanding_; }
  void SetRedraw(bool on) override {
    SendMessageA(Window(), WM_SETREDRAW, on, 0);
    if (on) RedrawWindow(Window(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
  }
  void SetImages(std::uintptr_t imageList) override {
    SendMessageA(Window(), TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(imageList));
    SendMessageA(Window(), TVM_SETIMAGELIST, TVSIL_STATE, static_cast<LPARAM>(imageList));
  }
  std::uintptr_t Handle() const override { return Control::Handle(); }
  void SetText(const std::string& text) override { Control::SetText(text); }
  void SetEnabled(bool enabled) override { Control::SetEnabled(enabled); }
  void SetBounds(const Bounds& b) override { Control::SetBounds(b); }

 private:
  TTreeView& view_;
  bool expanding_ = false;
};

// The tree's notifications, turned into the tree view's events. Returns what the control is to
// be answered.
LRESULT TreeNotify(Tree& tree, NMHDR& header) {
  TTreeView& view = tree.View();
  auto* changes = reinterpret_cast<NMTREEVIEWA*>(&header);  // same layout in both character sets
  switch (header.code) {
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
      Application->Guard(
          [&] { view.DoChange(reinterpret_cast<TTreeNode*>(changes->itemNew.lParam)); });
      return 0;
    case NM_CLICK:
      Application->Guard([&] { view.DoClick(); });
      return 0;
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
      if (!(changes->action & TVE_EXPAND) || tree.Expanding()) return FALSE;
      bool allow = true;
      Application->Guard(
          [&] { allow = view.DoExpanding(reinterpret_cast<TTreeNode*>(changes->itemNew.lParam)); });
      return allow ? FALSE : TRUE;
    }
    default:
      return 0;
  }
}

// Messages that forms and panels both handle: their controls' commands and notifications.
bool ContainerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        if (auto* peer = PeerOf(reinterpret_cast<HWND>(lParam))) {
          if (auto* button = dynamic_cast<TBitBtn*>(&peer->Model())) {
            Application->Guard([&] { button->Click(); });
            result = 0;
            return true;
          }
        }
      }
      return false;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (auto* tree = dynamic_cast<Tree*>(PeerOf(header->hwndFrom))) {
        result = TreeNotify(*tree, *header);
        return true;
      }
      return false;
    }
    case WM_CTLCOLORSTATIC: {
      auto dc = reinterpret_cast<HDC>(wParam);
      if (auto* label = dynamic_cast<Label*>(PeerOf(reinterpret_cast<HWND>(lParam)))) {
        SetTextColor(dc, label->TextColor());
      }
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      return true;
    }
    case WM_SETCURSOR:
      if (backend->Cursor() == crHourGlass) {
        ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
        result = TRUE;
        return true;
      }
      return false;
    default:
      return false;
  }
}

class Panel final : public Control {
 public:
  using Control::Control;
};

// Where a window's workspace coordinates start on the screen: at the work area, which a
// taskbar at the top or left shifts from the screen's origin. Placements are given in them.
POINT WorkspaceOrigin(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return {monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top};
}

class Form final : public Control, public FormPeer {
 public:
  Form(TForm& form, HWND window) : Control(form, window), form_(form) {}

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
    Control::SetBounds(b);
  }
  Bounds ClientSize() override {
    RECT r{};
    GetClientRect(Window(), &r);
    return {0, 0, r.right, r.bottom};
  }
  void SetClientSize(int width, int height) override {
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrA(Window(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(Window(), GWL_EXSTYLE)));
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
  std::uintptr_t Handle() const override { return Control::Handle(); }
  void SetText(const std::string& text) override { Control::SetText(text); }
  void SetEnabled(bool enabled) override { Control::SetEnabled(enabled); }

  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) form_.Realign();
        return 0;
      case WM_CLOSE:
        Application->Guard([&] { form_.Close(); });
        return 0;
      case WM_ACTIVATE:
        // Focus goes back where it was, and at first to the first tab stop.
        if (LOWORD(wParam) == WA_INACTIVE) {
          focus_ = GetFocus();
        } else {
          HWND target = focus_ && IsChild(Window(), focus_) ? focus_
                                                            : GetNextDlgTabItem(Window(), nullptr, FALSE);
          if (target) SetFocus(target);
        }
        return 0;
      default:
        return DefWindowProcA(Window(), message, wParam, lParam);
    }
  }

 private:
  TForm& form_;
  bool shown_ = false;
  TWindowState pending_ = TWindowState::wsNormal;
  HWND focus_ = nullptr;
};

// Whether a container does anything of its own with the message. Finding a peer costs a
// window-property read, a round trip to the server under Wine (~30 us here), and a tree sends
// its parent a notification for every item it deletes: looking the peer up for those made
// deleting a "Windows" branch of 4,500 nodes take ~280 ms instead of ~12 ms.
bool ContainerHandles(UINT message, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_SETCURSOR:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_ACTIVATE:
      return true;
    case WM_NOTIFY:
      switch (reinterpret_cast<NMHDR*>(lParam)->code) {
        case TVN_SELCHANGEDA:
        case TVN_SELCHANGEDW:
        case NM_CLICK:
        case TVN_ITEMEXPANDINGA:
        case TVN_ITEMEXPANDINGW:
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!ContainerHandles(message, lParam)) return DefWindowProcA(window, message, wParam, lParam);
  LRESULT result = 0;
  Control* peer = PeerOf(window);
  if (peer && ContainerMessage(message, wParam, lParam, result)) return result;
  if (auto* form = dynamic_cast<Form*>(peer)) return form->Message(message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterContainerClass(HINSTANCE instance, const char* name, bool isForm) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExA(instance, name, &wc)) return;
  wc = {};
  wc.cbSize = sizeof wc;
  wc.style = isForm ? CS_DBLCLKS : 0;
  wc.lpfnWndProc = ContainerProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = name;
  if (isForm) {
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconId));
    wc.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(kIconId), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  }
  if (!RegisterClassExA(&wc)) throw Exception(std::string("Unable to register ") + name);
}

}  // namespace

Win32Backend::Win32Backend(HINSTANCE instance) : instance_(instance) {
  backend = this;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi_ <= 0) dpi_ = 96;
  RegisterContainerClass(instance_, kPanelClass, false);
}

Win32Backend::~Win32Backend() {
  for (auto& [key, font] : fonts_) DeleteObject(font);
  if (backend == this) backend = nullptr;
}

HFONT Win32Backend::Font(const TFont& font) {
  const int height = ScaleToScreen(font.height);
  auto key = std::make_tuple(std::string(font.name), height, font.bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  HFONT handle = CreateFontA(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.name);
  if (!handle) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts_.emplace(key, handle);
  return handle;
}

std::unique_ptr<FormPeer> Win32Backend::CreateForm(TForm& form) {
  const std::string className = "T" + form.Name();
  RegisterContainerClass(instance_, className.c_str(), true);
  // The window system picks the place and size; the client size is set right after.
  HWND window = CreateWindowExA(WS_EX_CONTROLPARENT, className.c_str(), form.Caption().c_str(),
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                instance_, nullptr);
  auto peer = std::make_unique<Form>(form, window);
  if (!mainWindow_) mainWindow_ = window;
  return peer;
}

std::unique_ptr<WindowPeer> Win32Backend::CreatePanel(TControl& panel, WindowPeer& parent) {
  return std::make_unique<Panel>(
      panel, CreateChild(kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, panel, parent));
}

std::unique_ptr<WindowPeer> Win32Backend::CreateLabel(TControl& label, WindowPeer& parent) {
  auto peer = std::make_unique<Label>(
      label, CreateChild(WC_STATICA, SS_LEFT | SS_NOPREFIX, 0, label, parent));
  peer->SetText(label.Caption());
  return peer;
}

std::unique_ptr<WindowPeer> Win32Backend::CreateButton(TControl& button, WindowPeer& parent) {
  return std::make_unique<Control>(
      button, CreateChild(WC_BUTTONA, BS_PUSHBUTTON | WS_TABSTOP, 0, button, parent));
}

std::unique_ptr<TreePeer> Win32Backend::CreateTree(TTreeView& tree, WindowPeer& parent) {
  return std::make_unique<Tree>(
      tree, CreateChild(WC_TREEVIEWA,
                        WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                        WS_EX_CLIENTEDGE, tree, parent));
}

std::uintptr_t Win32Backend::CreateImageList(const std::vector<int>& bitmapIds) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK,
                                     static_cast<int>(bitmapIds.size()), 0);
  if (!list) return 0;
  for (int id : bitmapIds) {
    auto bitmap = static_cast<HBITMAP>(
        LoadImageA(instance_, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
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
  MessageBoxA(mainWindow_ && IsWindow(mainWindow_) ? mainWindow_ : nullptr, text.c_str(),
              "Kestrova", MB_OK | MB_ICONERROR);
}

void Win32Backend::Dispatch(MSG& msg) {
  if (mainWindow_ && IsWindow(mainWindow_) && IsDialogMessageA(mainWindow_, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

bool Win32Backend::ProcessMessages() {
  MSG msg;
  while (!quit_ && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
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
  while (!quit_ && GetMessageA(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
  quit_ = true;
}

void Win32Backend::Terminate() {
  if (!quit_) PostQuitMessage(0);
}

void Win32Backend::PostClose(TForm& form) {
  PostMessageA(reinterpret_cast<HWND>(form.Handle()), WM_CLOSE, 0, 0);
}

}  // namespace ui::win32
