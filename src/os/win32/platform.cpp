#include "os/win32/platform.h"

#include <windows.h>

#include "os/win32/files.h"
#include "os/win32/snapshots.h"
#include "os/win32/window_manager.h"

namespace os::win32 {
namespace {

class RealSystem final : public System {
 public:
  std::string ModuleFileName() override {
    // Long paths are rare but legal: grow the buffer until the name fits.
    std::string path(MAX_PATH, '\0');
    for (;;) {
      DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (n == 0) return {};
      if (n < path.size()) return path.substr(0, n);
      path.resize(path.size() * 2);
    }
  }
  int ScreenWidth() override { return GetSystemMetrics(SM_CXSCREEN); }
  int ScreenHeight() override { return GetSystemMetrics(SM_CYSCREEN); }
  Rect VirtualScreen() override {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  }
  LocalTime Now() override {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wHour, t.wMinute, t.wSecond};
  }
};

}  // namespace

Platform RealPlatform() {
  static RealWindowManager windows;
  static RealSnapshots snapshots;
  static RealFiles files;
  static RealSystem system;
  return {&windows, &snapshots, &files, &system};
}

}  // namespace os::win32
