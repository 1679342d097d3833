// A heavy desktop for the benchmark: N top-level windows, a mix of visible and hidden, titled
// and untitled, each with three children of which two have a child of their own; and a few
// wide windows with many children, for timing the opening of a node. It keeps answering its
// windows' messages (other programs reading their titles send WM_GETTEXT here) until its
// control window is closed.
//
//   bench_desktop.exe N      build the desktop, then wait
//   bench_desktop.exe probe  add top-level windows of the same shape until the window system
//                            refuses one, saying on its standard output how far it came as it
//                            goes (Wine's server crashes near 24,600 windows instead of
//                            refusing one); then end
//
// The control window is message-only, so it is no part of the desktop being measured. Its title
// tells the runner how far the build came: "ready TOPS WINDOWS", or "stopped TOPS WINDOWS ERROR"
// when a window could not be created.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_shape.h"

namespace {

constexpr char kTopClass[] = "KestrovaBenchTop";
constexpr char kChildClass[] = "KestrovaBenchChild";

int g_windows = 0;    // windows created so far
std::vector<HWND> g_wide;  // the wide top-level windows
DWORD g_error = 0;    // the error of the first refused creation

HWND Make(const char* className, const char* title, DWORD style, HWND parent, int x, int y,
          int width, int height) {
  HWND window = CreateWindowExA(0, className, title, style, x, y, width, height, parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (window) {
    ++g_windows;
  } else if (!g_error) {
    g_error = GetLastError();
    if (!g_error) g_error = ERROR_NOT_ENOUGH_MEMORY;  // some refusals leave no code
  }
  return window;
}

// One regular top-level window with its children and grandchildren; false when the window
// system refused any of them.
bool MakeRegular(int index) {
  const bool visible = index % 2 == 0;
  const bool titled = (index / 2) % 2 == 0;
  char title[64];
  std::snprintf(title, sizeof title, titled ? "Bench window %d" : "", index);
  // Created hidden and shown without activation: thousands of activations would only slow
  // the build down.
  HWND top = Make(kTopClass, title, WS_OVERLAPPEDWINDOW, nullptr, (index * 37) % 1000,
                  (index * 23) % 800, 160, 100);
  if (!top) return false;
  for (int k = 0; k < bench::kChildrenPerTop; ++k) {
    char childTitle[64];
    std::snprintf(childTitle, sizeof childTitle, k == bench::kChildrenPerTop - 1 ? "" : "Child %d.%d",
                  index, k);
    HWND child = Make(kChildClass, childTitle, WS_CHILD | WS_VISIBLE, top, 4, 4 + 20 * k, 100, 18);
    if (!child) return false;
    if (k < bench::kChildrenWithGrandchild &&
        !Make(kChildClass, "Grandchild", WS_CHILD | WS_VISIBLE, child, 1, 1, 10, 10))
      return false;
  }
  if (visible) ShowWindow(top, SW_SHOWNOACTIVATE);
  return true;
}

bool MakeWide(int index) {
  char title[64];
  std::snprintf(title, sizeof title, "%s%d", bench::kWideTitlePrefix, index);
  HWND top = Make(kTopClass, title, WS_OVERLAPPEDWINDOW, nullptr, 40 * index, 40 * index, 300, 200);
  if (!top) return false;
  g_wide.push_back(top);
  for (int k = 0; k < bench::kWideChildren; ++k) {
    HWND child = Make(kChildClass, "Wide child", WS_CHILD | WS_VISIBLE, top, 0, 0, 10, 10);
    if (!child) return false;
    for (int g = 0; g < bench::kWideGrandchildren; ++g)
      if (!Make(kChildClass, "", WS_CHILD | WS_VISIBLE, child, 0, 0, 5, 5)) return false;
  }
  ShowWindow(top, SW_SHOWNOACTIVATE);
  return true;
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  if (message == bench::kDropWide) {
    for (HWND top : g_wide) DestroyWindow(top);
    g_wide.clear();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void Register(const char* name, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  Register(kTopClass, DefWindowProcA);
  Register(kChildClass, DefWindowProcA);
  Register(bench::kDesktopControlClass, ControlProc);
  HWND control = CreateWindowExA(0, bench::kDesktopControlClass, "building", 0, 0, 0, 0, 0,
                                 HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!control) return 1;

  const bool probe = std::strncmp(commandLine, "probe", 5) == 0;
  const int count = probe ? bench::kProbeLimit : std::atoi(commandLine);
  int tops = 0;
  bool whole = true;
  while (tops < count && whole) {
    whole = MakeRegular(tops);
    if (whole) ++tops;
    // The probe may take the window system down with it: what it had made is said as it goes,
    // more often near where Wine stops.
    if (probe && tops % (tops < 4000 ? 250 : 10) == 0) {
      std::printf("made %d top-level windows, %d windows\n", tops, g_windows);
      std::fflush(stdout);
    }
    // Keep answering while building: a reader of the desktop must not be kept waiting.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  for (int k = 0; !probe && whole && k < bench::kWideWindows; ++k) whole = MakeWide(k);

  char status[96];
  if (whole)
    std::snprintf(status, sizeof status, "ready %d %d", tops, g_windows);
  else
    std::snprintf(status, sizeof status, "stopped %d %d %lu", tops, g_windows,
                  static_cast<unsigned long>(g_error));
  if (probe) {
    std::printf("%s\n", status);
    std::fflush(stdout);
    DestroyWindow(control);
    return 0;
  }
  SetWindowTextA(control, status);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  DestroyWindow(control);
  return 0;
}
