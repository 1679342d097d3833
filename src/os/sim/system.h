/*
 * Answers each system query from a public field that a test can change between calls; time stands
 * still, and utcNow and now are separate values that do not follow each other.
 */
#pragma once
#include "os/system.h"

namespace os::sim {

class SimSystem final : public System {
 public:
  std::string moduleFileName = "C:\\Program Files\\Kestrova\\kestrova.exe";
  int screenWidth = 1280;
  int screenHeight = 1024;
  std::string utcNow = "2024-05-06T07:08:09Z";
  LocalTime now{2, 51, 7};

  std::string ModuleFileName() override { return moduleFileName; }
  int ScreenWidth() override { return screenWidth; }
  int ScreenHeight() override { return screenHeight; }
  std::string UtcNow() override { return utcNow; }
  LocalTime Now() override { return now; }
};

}  // namespace os::sim
