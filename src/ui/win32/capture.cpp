// The win32 backend's timers, screen frames and mouse capture.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "os/win32/utf8.h"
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

class Timer final : public Peer {
 public:
  Timer(int intervalMs, Callback<void()> tick) : tick_(tick) {
    Running().reserve(Running().size() + 1);  // before the timer is set: nothing to undo
    id_ = SetTimer(nullptr, 0, static_cast<UINT>(intervalMs), Backstop<Tick>);
    if (!id_) throw Exception("Not enough timers available");
    Running().push_back(this);
  }
  ~Timer() override {
    KillTimer(nullptr, id_);
    std::erase(Running(), this);
  }

 private:
  // The timers running now, a few at most: a timer message that comes after its timer was
  // stopped finds nothing.
  static std::vector<Timer*>& Running() {
    static std::vector<Timer*> running;
    return running;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    for (Timer* timer : Running()) {
      if (timer->id_ != id) continue;
      const Callback<void()> tick = timer->tick_;  // the tick may stop its own timer
      tick();
      return;
    }
  }
  Callback<void()> tick_;
  UINT_PTR id_ = 0;
};

}  // namespace

// ---- Timers and frames ----

std::unique_ptr<Peer> Win32Backend::StartTimer(int intervalMs, Callback<void()> tick) {
  return std::make_unique<Timer>(intervalMs, tick);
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
  const HWND window = reinterpret_cast<HWND>(control.Window().Handle());
  SetCapture(window);
  if (GetCapture() != window) throw Exception("Unable to capture the mouse");
  tools = this;
  capture_ = &sink;
  dragWindow_ = window;
  InvalidateRect(window, nullptr, TRUE);  // the picture as taken away
  ::SetCursor(LoadCursor(nullptr, IDC_CROSS));
}

}  // namespace ui::win32
