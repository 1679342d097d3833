#pragma once
#include "os/files.h"

namespace os::win32 {

class RealFiles final : public Files {
 public:
  std::optional<std::string> ReadFile(const std::string& path) override;
  bool WriteFile(const std::string& path, const std::string& bytes) override;
};

}  // namespace os::win32
