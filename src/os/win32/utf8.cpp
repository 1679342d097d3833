#include "os/win32/utf8.h"

#include <windows.h>

namespace os::win32 {
namespace {

// ASCII is the same in both forms, and most texts are: they are copied unit by unit, without
// the system's conversion (two calls each way, for every node of a rebuild).
template <class To, class From>
bool CopyAscii(std::basic_string_view<From> text, To& out) {
  for (const From c : text) {
    if (static_cast<unsigned>(c) >= 0x80) return false;
  }
  out.resize(text.size());
  using Unit = typename To::value_type;
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<Unit>(text[i]);
  return true;
}

}  // namespace

std::wstring Widen(std::string_view text) {
  std::wstring wide;
  Widen(text, wide);
  return wide;
}

void Widen(std::string_view text, std::wstring& out) {
  out.clear();
  if (CopyAscii(text, out)) return;
  const int size = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  out.resize(static_cast<std::size_t>(units));
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), units);
}

std::string Narrow(std::wstring_view text) {
  std::string narrow;
  if (CopyAscii(text, narrow)) return narrow;
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  narrow.resize(static_cast<std::size_t>(bytes));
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
