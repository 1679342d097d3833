#pragma once
#include "os/system.h"

namespace os::sim {

class SimSystem final : public System {
 public:
  std::string moduleFileName = "C:\\Program Files\\Kestrova\\kestrova.exe";
  int screenWidth = 1280;
  int screenHeight = 1024;
  LocalTime now{2, 51, 7};

  std::string ModuleFileName() override { return moduleFileName; }
  int ScreenWidth() override { return screenWidth; }
  int ScreenHeight() override { return screenHeight; }
  LocalTime Now() override { return now; }
};

}  // namespace os::sim
