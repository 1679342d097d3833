#pragma once
// A whole simulated operating system for tests.
#include "os/sim/desktop.h"
#include "os/sim/files.h"
#include "os/sim/snapshots.h"
#include "os/sim/system.h"

namespace os::sim {

struct SimPlatform {
  Desktop desktop;
  SimSnapshots snapshots;
  SimFiles files;
  SimSystem system;
  Platform platform() { return {&desktop, &snapshots, &files, &system}; }
};

}  // namespace os::sim
