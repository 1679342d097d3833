#pragma once
// What the process learns about itself and the screen.
#include <functional>
#include <string>
#include <vector>

#include "os/files.h"
#include "os/snapshots.h"
#include "os/window_manager.h"

namespace os {

// The time of day on the local clock.
struct LocalTime {
  int hour = 0, minute = 0, second = 0;
};

class System {
 public:
  virtual ~System() = default;
  virtual std::string ModuleFileName() = 0;  // full path of the running executable
  virtual int ScreenWidth() = 0;             // primary display, taskbar included
  virtual int ScreenHeight() = 0;
  // Every display together, in screen pixels (the primary display's left top is 0, 0).
  virtual Rect VirtualScreen() { return {0, 0, ScreenWidth(), ScreenHeight()}; }
  virtual LocalTime Now() = 0;
  // The time now in UTC, ISO 8601 to the second: "2024-05-06T07:08:09Z".
  virtual std::string UtcNow() = 0;
  // Runs every task and returns when all have run; where the system has threads, on threads of
  // their own, the caller answering what is sent to its windows meanwhile.
  virtual void RunTogether(const std::vector<std::function<void()>>& tasks) {
    for (const auto& task : tasks) task();
  }
};

// The operating system as the program sees it: real under Windows, simulated in tests.
struct Platform {
  WindowManager* windows;
  Snapshots* snapshots;
  Files* files;
  System* system;
};

}  // namespace os
