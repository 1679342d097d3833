/*
 * Takes snapshots by copying the configured records under a fresh handle, then lets the four query
 * methods walk those copies through one shared template. Each snapshot keeps separate positions
 * for processes and modules but a single count of records yielded. Every call runs beforeCall
 * first and is then logged, so a hook that throws leaves no log entry for that call.
 */
#include "os/sim/snapshots.h"

namespace os::sim {

std::vector<std::string> SimSnapshots::CallNames() const {
  std::vector<std::string> names;
  for (const Call& call : calls) names.push_back(call.name);
  return names;
}

std::vector<SnapshotHandle> SimSnapshots::Closed() const {
  std::vector<SnapshotHandle> handles;
  for (const Call& call : calls) {
    if (call.name == "CloseHandle") handles.push_back(call.handle);
  }
  return handles;
}

SnapshotHandle SimSnapshots::CreateToolhelp32Snapshot(std::uint32_t flags,
                                                      std::uint32_t processId) {
  if (beforeCall) beforeCall("CreateToolhelp32Snapshot");
  SnapshotHandle handle = 0;
  if (failSnapshot) {
    handle = kInvalidSnapshot;
  } else if (!functionsMissing) {
    handle = nextHandle_;
    nextHandle_ += 4;  // handle values are multiples of four, as the system's
    // The entry is made even when no flag matches or the process is unknown: the handle is then
    // live, but its queries find no records.
    Snapshot& snapshot = live_[handle];
    if (flags & kSnapProcess) snapshot.processes = processes;
    // Process 0 stands for the calling process; any other id is looked up in processModules.
    if ((flags & kSnapModule) && processId == 0) snapshot.modules = modules;
    if ((flags & kSnapModule) && processId != 0 && processModules.count(processId))
      snapshot.modules = processModules.at(processId);
  }
  calls.push_back({.name = "CreateToolhelp32Snapshot", .handle = handle, .flags = flags,
                   .processId = processId});
  return handle;
}

template <class Entry>
bool SimSnapshots::Query(const char* name, SnapshotHandle snapshot, Entry* entry, bool first,
                         std::vector<Entry> Snapshot::*records, std::size_t Snapshot::*next) {
  if (beforeCall) beforeCall(name);
  // Logged before the checks, with result still false, so refused queries show up too.
  calls.push_back({.name = name, .handle = snapshot, .dwSize = entry->dwSize, .record = entry});
  auto it = live_.find(snapshot);
  // The system refuses a record smaller than its own.
  if (functionsMissing || it == live_.end() || entry->dwSize < sizeof(Entry)) return false;
  Snapshot& s = it->second;
  // Only the position is rewound, not yielded: with failAfterRecords at 2, a First after two
  // stored records fails.
  if (first) s.*next = 0;
  if (s.*next >= (s.*records).size()) return false;
  if (failAfterRecords && s.yielded >= *failAfterRecords) return false;
  const std::uint32_t dwSize = entry->dwSize;
  *entry = (s.*records)[(s.*next)++];
  // The copy above overwrote the caller's dwSize with the record's own, so it is put back.
  entry->dwSize = dwSize;
  ++s.yielded;
  // Still this query's entry, since nothing has been logged after it.
  calls.back().result = true;
  return true;
}

bool SimSnapshots::Process32First(SnapshotHandle snapshot, ProcessEntry32* entry) {
  return Query("Process32First", snapshot, entry, true, &Snapshot::processes,
               &Snapshot::nextProcess);
}

bool SimSnapshots::Process32Next(SnapshotHandle snapshot, ProcessEntry32* entry) {
  return Query("Process32Next", snapshot, entry, false, &Snapshot::processes,
               &Snapshot::nextProcess);
}

bool SimSnapshots::Module32First(SnapshotHandle snapshot, ModuleEntry32* entry) {
  return Query("Module32First", snapshot, entry, true, &Snapshot::modules, &Snapshot::nextModule);
}

bool SimSnapshots::Module32Next(SnapshotHandle snapshot, ModuleEntry32* entry) {
  return Query("Module32Next", snapshot, entry, false, &Snapshot::modules, &Snapshot::nextModule);
}

void SimSnapshots::CloseHandle(SnapshotHandle snapshot) {
  if (beforeCall) beforeCall("CloseHandle");
  calls.push_back({.name = "CloseHandle", .handle = snapshot});
  // An unknown handle erases nothing. Handles are not reused, so later queries on a closed one
  // fail.
  live_.erase(snapshot);
}

}  // namespace os::sim
