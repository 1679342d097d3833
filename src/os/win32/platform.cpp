#include "os/win32/platform.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "os/win32/files.h"
#include "os/win32/snapshots.h"
#include "os/win32/window_manager.h"

namespace os::win32 {
namespace {

// A task and what it raised: an exception cannot leave a thread, and the caller's data the
// tasks use must outlive every one of them, so it is raised again once all have ended.
struct Task {
  const std::function<void()>* run;
  std::exception_ptr raised;
};

DWORD WINAPI RunTask(void* context) {
  auto* task = static_cast<Task*>(context);
  try {
    (*task->run)();
  } catch (...) {
    task->raised = std::current_exception();
  }
  return 0;
}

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
  void RunTogether(const std::vector<std::function<void()>>& tasks) override {
    std::vector<Task> states;
    states.reserve(tasks.size());
    for (const auto& task : tasks) states.push_back({&task, nullptr});
    std::vector<HANDLE> threads;
    threads.reserve(tasks.size());  // nothing raised once a thread runs
    for (std::size_t i = 1; i < states.size(); ++i) {
      if (HANDLE thread = CreateThread(nullptr, 0, RunTask, &states[i], 0, nullptr))
        threads.push_back(thread);
      else RunTask(&states[i]);
    }
    if (!states.empty()) RunTask(&states[0]);
    // A task that asks one of this thread's windows (a title of this process is asked with a
    // message) is answered while this thread waits.
    while (!threads.empty()) {
      const auto count = static_cast<DWORD>(threads.size());
      const DWORD woken = MsgWaitForMultipleObjects(count, threads.data(), FALSE, INFINITE,
                                                    QS_SENDMESSAGE);
      if (woken < WAIT_OBJECT_0 + count) {
        CloseHandle(threads[woken - WAIT_OBJECT_0]);
        threads.erase(threads.begin() + (woken - WAIT_OBJECT_0));
      } else if (woken == WAIT_OBJECT_0 + count) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      } else {
        WaitForMultipleObjects(count, threads.data(), TRUE, INFINITE);
        for (HANDLE thread : threads) CloseHandle(thread);
        threads.clear();
      }
    }
    for (const Task& task : states) {
      if (task.raised) std::rethrow_exception(task.raised);
    }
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
