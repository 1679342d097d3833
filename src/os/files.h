#pragma once
// Whole-file reads and writes, the only file access the settings file needs.
#include <optional>
#include <string>

namespace os {

class Files {
 public:
  virtual ~Files() = default;
  // The file's bytes, or nothing when it is missing or cannot be read.
  virtual std::optional<std::string> ReadFile(const std::string& path) = 0;
  // Replaces the file's bytes, creating it when missing; false when the write is refused.
  virtual bool WriteFile(const std::string& path, const std::string& bytes) = 0;
};

}  // namespace os
