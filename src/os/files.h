#pragma once
// Whole-file reads and writes, the only file access the settings file needs.
#include <string>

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

}  // namespace os
