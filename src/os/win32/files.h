#pragma once
#include "os/files.h"

namespace os::win32 {

// Reads a file whole; writes it whole through a new file in the same folder that then takes
// the old one's place, so a write that fails part way (a full disk) leaves the old file whole.
// A read-only file is refused. The new file keeps the old one's hidden and system attributes;
// its access rights are those a new file gets in that folder. Where no new file can be made
// in the folder, an existing file is rewritten in place (os::WriteInPlace).
class RealFiles final : public Files {
 public:
  ReadResult ReadFile(const std::string& path, std::string& bytes) override;
  bool WriteFile(const std::string& path, const std::string& bytes) override;
};

}  // namespace os::win32
