/*
 * Sends text to standard output or error, with Write asking Handle for the destination on each
 * call and dropping the text when there is none.
 */
#include "os/win32/console.h"

#include <windows.h>

#include <algorithm>

namespace os::win32 {

// Only the console opened here is closed; handles from GetStdHandle belong to the process.
StandardStreams::~StandardStreams() {
  if (console_) CloseHandle(console_);
}

void* StandardStreams::Handle(bool error) {
  HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (handle && handle != INVALID_HANDLE_VALUE) return handle;  // redirected, or Wine's Unix one
  // Started from a console without redirection: a windowed program has no handles of its
  // own, and writes to that console once attached to it.
  if (!attachTried_) {
    // Set before the attempt, so a failed attach is not repeated at each write.
    attachTried_ = true;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
      // GetConsoleMode in Write needs the read access. Both streams share this handle.
      HANDLE out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
      if (out != INVALID_HANDLE_VALUE) console_ = out;
    }
  }
  return console_;
}

void StandardStreams::Write(bool error, const std::string& text) {
  HANDLE handle = Handle(error);
  if (!handle || text.empty()) return;
  DWORD mode = 0;
  // Succeeds only for a console, so files and pipes go on to the byte loop.
  if (GetConsoleMode(handle, &mode)) {
    const int size = static_cast<int>(text.size());
    // UTF-16 never takes more units than UTF-8 takes bytes (four bytes become two units), so one
    // conversion call is enough.
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        std::max(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size), 0)));
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  for (std::size_t done = 0; done < text.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
    DWORD written = 0;
    // A write of nothing ends the loop, which would otherwise never advance.
    if (!WriteFile(handle, text.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}

}  // namespace os::win32
