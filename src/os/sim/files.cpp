/*
 * Reads and writes whole files held in a map, subject to the fault settings. A write either
 * replaces the map entry at once or, under noNewFiles, goes through WriteInPlace and an adapter
 * that edits the stored string. Both routes draw on the same freeBytes count, and only a write
 * that succeeds is logged and counted against writesLeft.
 */
#include "os/sim/files.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace os::sim {
namespace {

// A file of the map written over in place, on a disk with the room left.
class InPlace final : public WritableFile {
 public:
  InPlace(std::string& bytes, long long& freeBytes) : bytes_(bytes), free_(freeBytes) {}
  bool Size(std::uint64_t& size) override {
    size = bytes_.size();
    return true;
  }
  bool WriteAt(std::uint64_t offset, std::string_view bytes) override {
    if (offset > bytes_.size()) return false;
    const std::size_t at = static_cast<std::size_t>(offset);
    std::size_t fits = bytes.size();
    // Overwriting existing bytes costs no room. With 10 bytes stored, 3 free and 9 arriving at
    // offset 8, fits is min(9, 2 + 3) = 5: the file grows to 13, free_ drops to 0 and the call
    // gives false with those 5 written.
    if (free_ >= 0) fits = std::min(fits, bytes_.size() - at + static_cast<std::size_t>(free_));
    if (at + fits > bytes_.size()) {
      if (free_ >= 0) free_ -= static_cast<long long>(at + fits - bytes_.size());
      bytes_.resize(at + fits);
    }
    bytes_.replace(at, fits, bytes.substr(0, fits));
    return fits == bytes.size();
  }
  bool Cut(std::uint64_t size) override {
    if (size > bytes_.size()) return false;
    if (free_ >= 0) free_ += static_cast<long long>(bytes_.size() - size);
    bytes_.resize(static_cast<std::size_t>(size));
    return true;
  }
  bool Flush() override { return true; }

 private:
  std::string& bytes_;
  long long& free_;
};

}  // namespace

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
  auto it = files.find(path);
  if (noNewFiles) {
    if (it == files.end()) return false;
    InPlace file(it->second, freeBytes);
    // A failure here can leave the file partly overwritten and freeBytes already lowered.
    if (!WriteInPlace(file, bytes)) return false;
  } else {
    // The new file is written whole beside the old one, which it then replaces.
    if (freeBytes >= 0 && bytes.size() > static_cast<std::size_t>(freeBytes)) return false;
    // The old file's room is credited only after the whole new one has fitted: with 80 free,
    // replacing 100 bytes by 60 leaves 120.
    if (freeBytes >= 0)
      freeBytes += static_cast<long long>(it == files.end() ? 0 : it->second.size()) -
                   static_cast<long long>(bytes.size());
    files[path] = bytes;
  }
  if (writesLeft > 0) --writesLeft;
  writes.emplace_back(path, bytes);
  return true;
}

}  // namespace os::sim
