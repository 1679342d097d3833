#include "os/sim/files.h"

namespace os::sim {

ReadResult SimFiles::ReadFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (folders.count(path) || unreadable.count(path)) return ReadResult::failed;
  auto it = files.find(path);
  if (it == files.end()) return ReadResult::missing;
  bytes = it->second;
  return ReadResult::ok;
}

bool SimFiles::WriteFile(const std::string& path, const std::string& bytes) {
  if (refuseAllWrites || writesLeft == 0 || folders.count(path) || readOnly.count(path)) return false;
  if (writesLeft > 0) --writesLeft;
  files[path] = bytes;
  writes.emplace_back(path, bytes);
  return true;
}

}  // namespace os::sim
