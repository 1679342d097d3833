#pragma once
// The real operating system: user32, kernel32 and the file system of Windows.
#include "os/system.h"

namespace os::win32 {

Platform RealPlatform();

}  // namespace os::win32
