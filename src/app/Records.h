#pragma once
// Toolhelp32 records as the branches and the properties read them: a snapshot owned for one
// walk, the walk itself, the numbers they show and the text of a record's fixed-size fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "os/snapshots.h"
#include "ui/forms.h"

namespace KestrovaUnit {

// Owns a snapshot handle for one walk: it is closed whatever value it has, also when a step of
// the walk raises.
class OwnedSnapshot {
 public:
  OwnedSnapshot(os::Snapshots& snapshots, std::uint32_t flags, std::uint32_t processId = 0)
      : snapshots_(snapshots), handle_(snapshots.CreateToolhelp32Snapshot(flags, processId)) {}
  ~OwnedSnapshot() { snapshots_.CloseHandle(handle_); }
  OwnedSnapshot(const OwnedSnapshot&) = delete;
  OwnedSnapshot& operator=(const OwnedSnapshot&) = delete;
  os::SnapshotHandle get() const { return handle_; }

 private:
  os::Snapshots& snapshots_;
  os::SnapshotHandle handle_;
};

// Hands each record of a fresh snapshot to each(record): one query after another on the same
// record, until a query gives false. The snapshot is the system's; nothing here tests its
// handle.
template <class Entry, class Each>
void ForEachRecord(std::uint32_t flags, bool (os::Snapshots::*first)(os::SnapshotHandle, Entry*),
                   bool (os::Snapshots::*next)(os::SnapshotHandle, Entry*), Each each) {
  os::Snapshots& snapshots = *ui::Application->Os().snapshots;
  const OwnedSnapshot snapshot(snapshots, flags);
  Entry entry{};
  entry.dwSize = sizeof(Entry);
  for (bool ok = (snapshots.*first)(snapshot.get(), &entry); ok;
       ok = (snapshots.*next)(snapshot.get(), &entry)) {
    each(static_cast<const Entry&>(entry));
  }
}

// Every record of a fresh snapshot.
template <class Entry>
std::vector<Entry> Records(std::uint32_t flags,
                           bool (os::Snapshots::*first)(os::SnapshotHandle, Entry*),
                           bool (os::Snapshots::*next)(os::SnapshotHandle, Entry*)) {
  std::vector<Entry> records;
  ForEachRecord(flags, first, next, [&](const Entry& entry) { records.push_back(entry); });
  return records;
}

// A number of a record as the branches' field nodes, the properties and the tree as text show
// it: its name, and its place in the record.
struct RecordNumber {
  const char* name;
  std::size_t offset;
  bool isSigned = false;

  std::uint32_t Value(const void* record) const {
    std::uint32_t value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
  }
  // "name = value", the field node's text: decimal, with a sign where the field has one.
  std::string Line(const void* record) const;
};

// The numbers in the order the nodes give them; the file's name or path follows them. The
// load address and the module handle are left out on purpose.
inline constexpr RecordNumber kProcessNumbers[] = {
    {"dwSize", offsetof(os::ProcessEntry32, dwSize)},
    {"dwFlags", offsetof(os::ProcessEntry32, dwFlags)},
    {"cntUsage", offsetof(os::ProcessEntry32, cntUsage)},
    {"cntThreads", offsetof(os::ProcessEntry32, cntThreads)},
    {"th32ModuleID", offsetof(os::ProcessEntry32, th32ModuleID)},
    {"th32ProcessID", offsetof(os::ProcessEntry32, th32ProcessID)},
    {"pcPriClassBase", offsetof(os::ProcessEntry32, pcPriClassBase), true},
    {"th32DefaultHeapID", offsetof(os::ProcessEntry32, th32DefaultHeapID)},
    {"th32ParentProcessID", offsetof(os::ProcessEntry32, th32ParentProcessID)},
};
inline constexpr RecordNumber kModuleNumbers[] = {
    {"dwSize", offsetof(os::ModuleEntry32, dwSize)},
    {"th32ModuleID", offsetof(os::ModuleEntry32, th32ModuleID)},
    {"th32ProcessID", offsetof(os::ModuleEntry32, th32ProcessID)},
    {"GlblcntUsage", offsetof(os::ModuleEntry32, GlblcntUsage)},
    {"ProccntUsage", offsetof(os::ModuleEntry32, ProccntUsage)},
    {"modBaseSize", offsetof(os::ModuleEntry32, modBaseSize)},
};

// The text of a fixed-size field up to its first NUL, in UTF-8; a field without one ends with
// the field, never past it.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  const auto end = std::find(field, field + N, '\0');
  return ui::Application->Os().snapshots->RecordText(
      std::string_view(field, static_cast<std::size_t>(end - field)));
}

// The text after the last "\" or ":"; the whole text when it holds neither.
inline std::string FileNamePart(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace KestrovaUnit
