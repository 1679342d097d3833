#include "os/win32/utf8.h"

#include <windows.h>

namespace os::win32 {

std::wstring Widen(std::string_view text) {
  std::wstring wide;
  Widen(text, wide);
  return wide;
}

void Widen(std::string_view text, std::wstring& out) {
  out.clear();
  if (text.empty()) return;
  const int size = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  out.resize(static_cast<std::size_t>(units));
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), units);
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

std::string NarrowRead(const wchar_t* text, std::size_t units, bool bufferFull) {
  std::wstring_view read(text, units);
  read = read.substr(0, read.find(L'\0'));
  if (bufferFull && !read.empty() && read.back() >= 0xD800 && read.back() < 0xDC00)
    read.remove_suffix(1);
  return Narrow(read);
}

}  // namespace os::win32
