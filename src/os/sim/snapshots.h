#pragma once
// Toolhelp32 snapshots of a simulated system: the processes and modules a test sets up, the
// faults it asks for, and every call the code under test made.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "os/snapshots.h"

namespace os::sim {

class SimSnapshots final : public Snapshots {
 public:
  // What the system holds. A snapshot copies them when it is taken, so changes made later do
  // not reach it. The modules are those of the calling process: a module snapshot of any other
  // process holds those of processModules. dwSize of these records is not used: a query leaves the caller's.
  std::vector<ProcessEntry32> processes;
  std::vector<ModuleEntry32> modules;
  std::map<std::uint32_t, std::vector<ModuleEntry32>> processModules;  // of other processes

  // Faults.
  bool functionsMissing = false;  // kernel32 lacks them: the handle is 0, every query fails
  bool failSnapshot = false;      // the system refuses the snapshot: kInvalidSnapshot
  // A snapshot yields this many records and then its next query fails, however many it holds.
  std::optional<std::size_t> failAfterRecords;
  // Runs first in every call, with the call's name: a test uses it to look at the program
  // between two calls or to make one of them raise.
  std::function<void(const char* call)> beforeCall;

  // Every call made, in order.
  struct Call {
    std::string name;
    SnapshotHandle handle = 0;      // the one passed, or for a snapshot the one given back
    std::uint32_t flags = 0;        // CreateToolhelp32Snapshot only
    std::uint32_t processId = 0;    // CreateToolhelp32Snapshot only
    std::uint32_t dwSize = 0;       // queries: what the caller had set
    const void* record = nullptr;   // queries: where the result was to go
    bool result = false;            // queries: whether a record was stored
  };
  std::vector<Call> calls;
  std::vector<std::string> CallNames() const;
  std::vector<SnapshotHandle> Closed() const;  // every CloseHandle, in order
  std::size_t OpenSnapshots() const { return live_.size(); }

  SnapshotHandle CreateToolhelp32Snapshot(std::uint32_t flags, std::uint32_t processId) override;
  bool Process32First(SnapshotHandle snapshot, ProcessEntry32* entry) override;
  bool Process32Next(SnapshotHandle snapshot, ProcessEntry32* entry) override;
  bool Module32First(SnapshotHandle snapshot, ModuleEntry32* entry) override;
  bool Module32Next(SnapshotHandle snapshot, ModuleEntry32* entry) override;
  void CloseHandle(SnapshotHandle snapshot) override;
  // The simulated records hold UTF-8 already.
  std::string RecordText(std::string_view text) override { return std::string(text); }

 private:
  struct Snapshot {
    std::vector<ProcessEntry32> processes;
    std::vector<ModuleEntry32> modules;
  std::map<std::uint32_t, std::vector<ModuleEntry32>> processModules;  // of other processes
    std::size_t nextProcess = 0;
    std::size_t nextModule = 0;
    std::size_t yielded = 0;  // records stored by its queries, both kinds together
  };
  template <class Entry>
  bool Query(const char* name, SnapshotHandle snapshot, Entry* entry, bool first,
             std::vector<Entry> Snapshot::*records, std::size_t Snapshot::*next);

  std::map<SnapshotHandle, Snapshot> live_;
  SnapshotHandle nextHandle_ = 0x7c;
};

}  // namespace os::sim
