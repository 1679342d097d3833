#pragma once
// Files of a simulated system, in memory.
#include <map>

#include "os/files.h"

namespace os::sim {

class SimFiles final : public Files {
 public:
  std::map<std::string, std::string> files;
  std::optional<std::string> ReadFile(const std::string& path) override {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  bool WriteFile(const std::string& path, const std::string& bytes) override {
    files[path] = bytes;
    return true;
  }
};

}  // namespace os::sim
