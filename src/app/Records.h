#pragma once
// Toolhelp32 records as the branches and the properties read them: a snapshot owned for one
// walk, the walk itself, and the text of a record's fixed-size fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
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
