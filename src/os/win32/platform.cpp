#include "os/win32/platform.h"

#include <windows.h>

#include <algorithm>
#include <string>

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
  std::string UtcNow() override {
    SYSTEMTIME t;
    GetSystemTime(&t);
    std::string text = "0000-00-00T00:00:00Z";
    const int fields[] = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    const std::size_t ends[] = {4, 7, 10, 13, 16, 19};  // each field's digits end before these
    for (int i = 0; i < 6; ++i) {
      for (int value = fields[i], at = static_cast<int>(ends[i]) - 1; value && at >= 0; value /= 10)
        text[static_cast<std::size_t>(at--)] = static_cast<char>('0' + value % 10);
    }
    return text;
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
