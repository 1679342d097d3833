#pragma once
// Whole-file reads and writes, the only file access the settings file needs.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

enum class ReadResult {
  ok,       // bytes hold the whole file
  missing,  // no such file (nor folder): a write may create it
  failed,   // there, but it cannot be read (locked, a folder, no access): never to be replaced
};

class Files {
 public:
  virtual ~Files() = default;
  // The file's bytes; bytes is left empty unless the result is ok.
  virtual ReadResult ReadFile(const std::string& path, std::string& bytes) = 0;
  // Replaces the file's bytes, creating it when missing; false when the write is refused. A
  // refused write leaves the file as it was.
  virtual bool WriteFile(const std::string& path, const std::string& bytes) = 0;
};

// An open file as a write over itself sees it.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual bool Size(std::uint64_t& size) = 0;
  // Writes every byte at the offset, or fails.
  virtual bool WriteAt(std::uint64_t offset, std::string_view bytes) = 0;
  // Ends the file at the size, which is never past its end.
  virtual bool Cut(std::uint64_t size) = 0;
  virtual bool Flush() = 0;
};

// Rewrites a file in place with exactly `bytes`, for a folder where no new file can be made. A
// file that grows is made its final size first, with the new text's own tail: a disk that
// cannot hold it refuses that write before a byte of the old text is touched, and the file is
// cut back to what it was. Only then is the old text written over, which takes no room it
// does not have, and what is left of a longer old text cut off.
inline bool WriteInPlace(WritableFile& file, std::string_view bytes) {
  std::uint64_t old = 0;
  if (!file.Size(old)) return false;
  const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(old, bytes.size()));
  if (bytes.size() > old && !(file.WriteAt(old, bytes.substr(kept)) && file.Flush())) {
    file.Cut(old);
    return false;
  }
  return file.WriteAt(0, bytes.substr(0, kept)) && file.Cut(bytes.size()) && file.Flush();
}

}  // namespace os
