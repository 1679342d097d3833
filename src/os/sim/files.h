#pragma once
// Files of a simulated system, in memory, with the faults a real file system can show.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "os/files.h"

namespace os::sim {

class SimFiles final : public Files {
 public:
  std::map<std::string, std::string> files;  // path -> bytes
  std::set<std::string> folders;             // a folder stands at these paths: no read, no write
  std::set<std::string> unreadable;          // there, but reads fail (locked by another program)
  std::set<std::string> readOnly;            // writes to these paths are refused
  bool refuseAllWrites = false;              // a read-only folder, a full disk
  int writesLeft = -1;                       // writes accepted before all others fail; -1: no limit
  // The folder takes no new file: an existing file is written over itself (os::WriteInPlace),
  // a missing one cannot be made.
  bool noNewFiles = false;
  // Room left on the disk for files to grow, in bytes; -1: no limit. A write that runs out of
  // room writes what fits, then fails, as a full disk does.
  long long freeBytes = -1;
  std::vector<std::pair<std::string, std::string>> writes;  // every accepted write, in order

  ReadResult ReadFile(const std::string& path, std::string& bytes) override;
  bool WriteFile(const std::string& path, const std::string& bytes) override;
};

}  // namespace os::sim
