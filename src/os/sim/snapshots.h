#pragma once
// Toolhelp32 snapshots of a simulated system.
#include "os/snapshots.h"

namespace os::sim {

class SimSnapshots final : public Snapshots {
 public:
  SnapshotHandle CreateToolhelp32Snapshot(std::uint32_t, std::uint32_t) override { return 0; }
  bool Process32First(SnapshotHandle, ProcessEntry32*) override { return false; }
  bool Process32Next(SnapshotHandle, ProcessEntry32*) override { return false; }
  bool Module32First(SnapshotHandle, ModuleEntry32*) override { return false; }
  bool Module32Next(SnapshotHandle, ModuleEntry32*) override { return false; }
  void CloseHandle(SnapshotHandle) override {}
};

}  // namespace os::sim
