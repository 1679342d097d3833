// The win32 backend's popup menus, shortcut keys, clipboard, timers, screen frames, mouse
// capture and Find dialog.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "os/win32/utf8.h"
#include "ui/comctrls.h"
#include "ui/dialogs.h"
#include "ui/forms.h"
#include "ui/sysutils.h"
#include "ui/win32/backend.h"

namespace ui::win32 {
namespace {

constexpr wchar_t kFrameClass[] = L"KestrovaFrame";
constexpr wchar_t kCaptureClass[] = L"KestrovaCapture";
constexpr int kFrameThickness96 = 3;

Win32Backend* tools = nullptr;  // the backend whose capture window is up

POINT MessagePoint() {
  const DWORD pos = GetMessagePos();
  return {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
}

// Frame windows: no input (the pointer passes through them to the window below, so that
// pointing at a window is not disturbed by its own frame), never activated.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void RegisterClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(instance, name, &wc)) return;
  wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  if (!RegisterClassExW(&wc)) throw Exception("Unable to register " + os::win32::Narrow(name));
}

// One window over the rectangle, shaped by a region to its edges: making and destroying a
// window costs the window system some milliseconds each (under Wine, an X window, and ~80 ms
// with 4,000 windows on the desktop), so one window, made once, moved and hidden.
class Frame final : public FramePeer {
 public:
  explicit Frame(HINSTANCE instance) {
    RegisterClassOnce(instance, kFrameClass, Backstop<FrameProc>,
                      reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1)));
    // Layered and transparent: the pointer and the system's WindowFromPoint pass through it,
    // whatever thread asks.
    window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE |
                                  WS_EX_LAYERED | WS_EX_TRANSPARENT,
                              kFrameClass, L"", WS_POPUP | WS_DISABLED, 0, 0, 1, 1, nullptr,
                              nullptr, instance, nullptr);
    if (window_) SetLayeredWindowAttributes(window_, 0, 255, LWA_ALPHA);
  }
  ~Frame() override {
    if (window_) DestroyWindow(window_);
  }
  void Show(const Bounds& b) override {
    if (!window_) return;  // refused: the frame is only a help to the eye
    const int width = std::max(1, b.width), height = std::max(1, b.height);
    if (width != width_ || height != height_) {
      width_ = width;
      height_ = height;
      const int t = std::max(1, ScaleToScreen(kFrameThickness96));
      HRGN edges = CreateRectRgn(0, 0, width, height);
      if (HRGN inside = CreateRectRgn(t, t, width - t, height - t)) {
        CombineRgn(edges, edges, inside, RGN_DIFF);
        DeleteObject(inside);
      }
      if (!SetWindowRgn(window_, edges, FALSE)) DeleteObject(edges);  // else the window owns it
    }
    SetWindowPos(window_, HWND_TOPMOST, b.left, b.top, width, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  void Hide() override {
    if (window_) {
      SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
  }

 private:
  HWND window_ = nullptr;
  int width_ = 0, height_ = 0;  // the region's
};

// Timers by the system's id: a timer message that comes after its timer was stopped finds
// nothing.
std::map<UINT_PTR, std::function<void()>>& Timers() {
  static std::map<UINT_PTR, std::function<void()>> timers;
  return timers;
}

void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = Timers().find(id);
  if (it == Timers().end()) return;
  auto tick = it->second;  // the tick may stop its own timer
  tick();
}

class Timer final : public Peer {
 public:
  Timer(int intervalMs, std::function<void()> tick)
      : id_(SetTimer(nullptr, 0, static_cast<UINT>(intervalMs), Backstop<TimerProc>)) {
    if (!id_) throw Exception("Not enough timers available");
    Timers()[id_] = std::move(tick);
  }
  ~Timer() override {
    KillTimer(nullptr, id_);
    Timers().erase(id_);
  }

 private:
  UINT_PTR id_;
};

}  // namespace

// The common dialog, from comdlg32, which is loaded the first time the dialog opens: the
// program imports no more than it needs to start.
class FindDialogPeer final : public FindPeer {
 public:
  FindDialogPeer(Win32Backend& backend, TFindDialog& dialog, HWND owner)
      : backend_(backend), dialog_(dialog) {
    using FindTextProc = HWND(WINAPI*)(FINDREPLACEW*);
    auto findText = reinterpret_cast<FindTextProc>(
        reinterpret_cast<void*>(GetProcAddress(backend.CommonDialogs(), "FindTextW")));
    if (!findText) throw Exception("The Find dialog is not available");
    // As much of the last text as the box holds, never half of a surrogate pair.
    const std::wstring last = os::win32::Widen(dialog.FindText);
    std::size_t kept = std::min(last.size(), std::size(text_) - 1);
    if (kept < last.size() && kept > 0 && last[kept - 1] >= 0xD800 && last[kept - 1] < 0xDC00) --kept;
    last.copy(text_, kept);
    request_.lStructSize = sizeof request_;
    request_.hwndOwner = owner;
    request_.Flags = FR_HIDEWHOLEWORD | (dialog.Down ? FR_DOWN : 0) |
                     (dialog.MatchCase ? FR_MATCHCASE : 0);
    request_.lpstrFindWhat = text_;
    request_.wFindWhatLen = sizeof text_;  // in bytes
    window_ = findText(&request_);
    if (!window_) throw Exception("The Find dialog is not available");
    backend_.find_ = this;
  }
  ~FindDialogPeer() override {
    if (backend_.find_ == this) backend_.find_ = nullptr;
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
  }
  HWND Window() const { return window_; }
  void Activate() override {
    SetActiveWindow(window_);
    SetFocus(GetDlgItem(window_, edt1));
  }
  // The dialog's report to its owner.
  void Notify(const FINDREPLACEW& request) {
    if (&request != &request_) return;
    if (request.Flags & FR_DIALOGTERM) {
      window_ = nullptr;  // the dialog destroys itself
      backend_.find_ = nullptr;
      dialog_.DoClose();  // destroys this peer
      return;
    }
    if (request.Flags & FR_FINDNEXT) {
      // The box's own text: this Wine's (8.0) comdlg32 reads it with the 8-bit call and hands
      // it on in the code page, every other character a "?"; the box holds it whole.
      wchar_t typed[kFindLength] = {};
      const UINT units = GetDlgItemTextW(window_, edt1, typed, kFindLength);
      const std::wstring_view shown = units ? std::wstring_view(typed, units) : std::wstring_view(text_);
      dialog_.DoFind(os::win32::Narrow(shown), (request.Flags & FR_MATCHCASE) != 0, (request.Flags & FR_DOWN) != 0);
    }
  }

 private:
  Win32Backend& backend_;
  TFindDialog& dialog_;
  static constexpr int kFindLength = 256;  // the text to find, with its zero
  wchar_t text_[kFindLength] = {};
  FINDREPLACEW request_{};
  HWND window_ = nullptr;
};

// ---- The Find dialog's keys, before any form sees them ----

bool Win32Backend::FindDialogMessage(MSG& msg) {
  return find_ && IsDialogMessageW(find_->Window(), &msg);
}

// ---- Popup menus ----

int Win32Backend::TrackPopupMenu(const std::vector<MenuLine>& lines, int x, int y) {
  HMENU menu = CreatePopupMenu();
  if (!menu) throw Exception("Unable to create the menu");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const MenuLine& line = lines[i];
    if (line.separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const std::string text = line.shortCut.empty() ? line.caption : line.caption + "\t" + line.shortCut;
    AppendMenuW(menu, MF_STRING | (line.enabled ? MF_ENABLED : MF_GRAYED) |
                          (line.checked ? MF_CHECKED : MF_UNCHECKED),
                i + 1, os::win32::Widen(text).c_str());
  }
  // The menu closes when the user clicks elsewhere only if its owner is in front; the
  // message posted afterwards lets the system finish closing it (documented for popups).
  SetForegroundWindow(mainWindow_);
  const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y,
                                      0, mainWindow_, nullptr);
  PostMessageW(mainWindow_, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return chosen - 1;
}

// ---- The clipboard ----

// Another program may hold the clipboard for a moment (one that watches it reads every
// change): it is asked again for a fifth of a second before the clipboard counts as taken.
static bool OpenClipboardSoon(HWND owner) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

// As Unicode text; the system gives it as 8-bit text (CF_TEXT) to whoever asks for that.
void Win32Backend::SetClipboardText(const std::string& text) {
  const std::wstring wide = os::win32::Widen(text);
  if (!OpenClipboardSoon(mainWindow_)) throw Exception("Cannot open clipboard");
  EmptyClipboard();
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* p = GlobalLock(memory)) {
      std::memcpy(p, wide.c_str(), bytes);
      GlobalUnlock(memory);
      // Once set, the clipboard owns the memory.
      if (SetClipboardData(CF_UNICODETEXT, memory)) memory = nullptr;
    }
    if (memory) GlobalFree(memory);
  }
  CloseClipboard();
}

std::string Win32Backend::ClipboardText() {
  std::string text;
  if (!OpenClipboardSoon(mainWindow_)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = os::win32::Narrow(p);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// ---- Timers and frames ----

std::unique_ptr<Peer> Win32Backend::StartTimer(int intervalMs, std::function<void()> tick) {
  return std::make_unique<Timer>(intervalMs, std::move(tick));
}

std::unique_ptr<FramePeer> Win32Backend::CreateFrame() { return std::make_unique<Frame>(instance_); }

// ---- Mouse capture ----

// The capture alone does not get the mouse over other programs' windows: Windows gives it only
// what happens over the program's own windows unless a button is held, and this Wine gives it
// none of the pointer's input over another program's window (only what SendInput sends). So
// the pick watches the mouse with a low-level hook too, which sees all of it; the hook passes
// it on to the capture window by message, since a hook must answer at once, and keeps the
// buttons from the window under the pointer (its click is the pick's).
LRESULT CALLBACK Win32Backend::MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && tools && tools->capture_) {
    const POINT at = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam)->pt;
    switch (wParam) {
      case WM_MOUSEMOVE:
        PostMessageW(tools->captureWindow_.window, kHookedMouse, wParam, MAKELPARAM(at.x, at.y));
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        PostMessageW(tools->captureWindow_.window, kHookedMouse, wParam, MAKELPARAM(at.x, at.y));
        return 1;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        return 1;
      default:
        break;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK Win32Backend::CaptureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CaptureSink* sink = tools ? tools->capture_ : nullptr;
  if (!sink) return DefWindowProcW(window, message, wParam, lParam);
  if (message == kHookedMouse) {
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    if (wParam == WM_MOUSEMOVE) sink->CaptureMove(x, y);
    if (wParam == WM_LBUTTONUP) sink->CaptureClick(x, y);
    // At the release, not the press: the hook keeps both from the window under the pointer.
    if (wParam == WM_RBUTTONUP) sink->CaptureCancel();
    return 0;
  }
  const POINT at = MessagePoint();
  switch (message) {
    case WM_MOUSEMOVE:
      ::SetCursor(LoadCursor(nullptr, IDC_CROSS));
      sink->CaptureMove(at.x, at.y);
      return 0;
    case WM_LBUTTONDOWN:
      return 0;  // the click is its release, so that the press goes to no other window
    case WM_LBUTTONUP:
      sink->CaptureClick(at.x, at.y);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_CAPTURECHANGED:
      sink->CaptureCancel();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void Win32Backend::BeginCapture(TForm&, CaptureSink& sink) {
  if (!captureWindow_.window) {
    RegisterClassOnce(instance_, kCaptureClass, Backstop<CaptureProc>, nullptr);
    captureWindow_.window = CreateWindowExW(WS_EX_TOOLWINDOW, kCaptureClass, L"", WS_POPUP, 0, 0,
                                            0, 0, nullptr, nullptr, instance_, nullptr);
    if (!captureWindow_.window) throw Exception("Unable to capture the mouse");
  }
  SetCapture(captureWindow_.window);
  // Refused (the system does while a menu is tracked, say): nothing has begun.
  if (GetCapture() != captureWindow_.window) throw Exception("Unable to capture the mouse");
  tools = this;
  capture_ = &sink;
  // Without the hook (refused), the capture still gets what is over the program's windows.
  mouseHook_ = SetWindowsHookExW(WH_MOUSE_LL, MouseHookProc, instance_, 0);
  ::SetCursor(LoadCursor(nullptr, IDC_CROSS));
}

void Win32Backend::EndCapture() {
  if (!capture_) return;
  capture_ = nullptr;  // first: releasing reports the loss of the capture
  if (mouseHook_) UnhookWindowsHookEx(mouseHook_);
  mouseHook_ = nullptr;
  const HWND held = GetCapture();
  if (held && (held == captureWindow_.window || held == dragWindow_)) ReleaseCapture();
  if (dragWindow_) InvalidateRect(dragWindow_, nullptr, TRUE);  // the picture put back
  dragWindow_ = nullptr;
  ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

// The finder's drag needs no hook: a window that takes the capture while the left button is
// held down on it gets every move and the release wherever the pointer is, over other
// programs' windows too, and those windows get neither the press nor the release.
void Win32Backend::BeginDrag(TControl& control, CaptureSink& sink) {
  const HWND window = reinterpret_cast<HWND>(control.Peer()->Handle());
  SetCapture(window);
  if (GetCapture() != window) throw Exception("Unable to capture the mouse");
  tools = this;
  capture_ = &sink;
  dragWindow_ = window;
  InvalidateRect(window, nullptr, TRUE);  // the picture as taken away
  ::SetCursor(LoadCursor(nullptr, IDC_CROSS));
}

// ---- The Find dialog ----

bool Win32Backend::AskSavePath(TForm& owner, const char* kind, const char* pattern,
                              std::string& path) {
  using SaveProc = BOOL(WINAPI*)(OPENFILENAMEA*);
  auto save = reinterpret_cast<SaveProc>(
      reinterpret_cast<void*>(GetProcAddress(CommonDialogs(), "GetSaveFileNameA")));
  if (!save) throw Exception("The Save As dialog is not available");
  // "JSON (*.json)", its pattern, "All files", "*.*", each ended by a zero, and one more.
  std::string filter = std::string(kind) + " (" + pattern + ")";
  filter.append(1, '\0').append(pattern).append(1, '\0').append("All files");
  filter.append(1, '\0').append("*.*").append(2, '\0');
  char file[MAX_PATH] = {};
  path.copy(file, sizeof file - 1);
  OPENFILENAMEA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = reinterpret_cast<HWND>(owner.Handle());
  request.lpstrFilter = filter.c_str();
  request.lpstrFile = file;
  request.nMaxFile = sizeof file;
  request.lpstrDefExt = pattern[0] == '*' && pattern[1] == '.' ? pattern + 2 : nullptr;
  request.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!save(&request)) return false;
  path = file;
  return true;
}

HMODULE Win32Backend::CommonDialogs() {
  if (!comdlg_.module) {
    constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
    comdlg_.module = LoadLibraryExW(L"comdlg32.dll", nullptr, kSearchSystem32);
  }
  return comdlg_.module;
}

std::unique_ptr<FindPeer> Win32Backend::ShowFindDialog(TFindDialog& dialog, TForm& owner) {
  if (!findMessage_) findMessage_ = RegisterWindowMessageW(FINDMSGSTRINGW);
  return std::make_unique<FindDialogPeer>(*this, dialog, reinterpret_cast<HWND>(owner.Handle()));
}

bool Win32Backend::FindNotify(UINT message, LPARAM lParam) {
  if (!findMessage_ || message != findMessage_) return false;
  if (find_) find_->Notify(*reinterpret_cast<const FINDREPLACEW*>(lParam));
  return true;
}

void Win32Backend::ShowNotice(const std::string& text) {
  MessageBoxW(BoxOwner(), os::win32::Widen(text).c_str(), L"Kestrova",
              MB_OK | MB_ICONINFORMATION);
}

}  // namespace ui::win32
