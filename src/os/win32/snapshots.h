#pragma once
#include <memory>

#include "os/snapshots.h"

namespace os::win32 {

// The Toolhelp32 functions of the system, in their 8-bit forms. They are looked up by name the
// first time one is needed, as a system may lack them: then the snapshot handle is 0 and every
// query fails.
class RealSnapshots final : public Snapshots {
 public:
  // The module that exports them; another name shows how the program fares without them.
  explicit RealSnapshots(const char* moduleName = "kernel32.dll");
  ~RealSnapshots() override;
  RealSnapshots(const RealSnapshots&) = delete;
  RealSnapshots& operator=(const RealSnapshots&) = delete;

  SnapshotHandle CreateToolhelp32Snapshot(std::uint32_t flags, std::uint32_t processId) override;
  bool Process32First(SnapshotHandle snapshot, ProcessEntry32* entry) override;
  bool Process32Next(SnapshotHandle snapshot, ProcessEntry32* entry) override;
  bool Module32First(SnapshotHandle snapshot, ModuleEntry32* entry) override;
  bool Module32Next(SnapshotHandle snapshot, ModuleEntry32* entry) override;
  void CloseHandle(SnapshotHandle snapshot) override;
  std::string RecordText(std::string_view text) override;

 private:
  struct Functions;
  const Functions& Lookup();

  const char* moduleName_;
  std::unique_ptr<Functions> functions_;  // null until the first call
};

}  // namespace os::win32
