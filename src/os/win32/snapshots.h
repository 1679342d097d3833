#pragma once
#include "os/snapshots.h"

namespace os::win32 {

class RealSnapshots final : public Snapshots {
 public:
  SnapshotHandle CreateToolhelp32Snapshot(std::uint32_t flags, std::uint32_t processId) override;
  bool Process32First(SnapshotHandle snapshot, ProcessEntry32* entry) override;
  bool Process32Next(SnapshotHandle snapshot, ProcessEntry32* entry) override;
  bool Module32First(SnapshotHandle snapshot, ModuleEntry32* entry) override;
  bool Module32Next(SnapshotHandle snapshot, ModuleEntry32* entry) override;
  void CloseHandle(SnapshotHandle snapshot) override;
};

}  // namespace os::win32
