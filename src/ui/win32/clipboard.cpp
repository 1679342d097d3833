// The win32 backend's clipboard.
#include <windows.h>

#include <cstring>

#include "os/win32/utf8.h"
#include "ui/sysutils.h"
#include "ui/win32/backend.h"

namespace ui::win32 {

// Another program may hold the clipboard for a moment (one that watches it reads every
// change): it is asked again for a fifth of a second before the clipboard counts as taken.
static bool OpenClipboardSoon(HWND owner) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

// As Unicode text; the system gives it as 8-bit text (CF_TEXT) to whoever asks for that.
void Win32Backend::SetClipboardText(const std::string& text) {
  const std::wstring wide = os::win32::Widen(text);
  if (!OpenClipboardSoon(mainWindow_)) throw Exception("Cannot open clipboard");
  EmptyClipboard();
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* p = GlobalLock(memory)) {
      std::memcpy(p, wide.c_str(), bytes);
      GlobalUnlock(memory);
      // Once set, the clipboard owns the memory.
      if (SetClipboardData(CF_UNICODETEXT, memory)) memory = nullptr;
    }
    if (memory) GlobalFree(memory);
  }
  CloseClipboard();
}

std::string Win32Backend::ClipboardText() {
  std::string text;
  if (!OpenClipboardSoon(mainWindow_)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = os::win32::Narrow(p);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace ui::win32
