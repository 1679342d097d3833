#include "os/win32/files.h"

namespace os::win32 {

std::optional<std::string> RealFiles::ReadFile(const std::string&) { return std::nullopt; }
bool RealFiles::WriteFile(const std::string&, const std::string&) { return false; }

}  // namespace os::win32
