#pragma once
// Texts cross between the program's UTF-8 and the system's UTF-16 here, and only here.
#include <string>
#include <string_view>

namespace os::win32 {

std::wstring Widen(std::string_view text);
// Into a buffer kept by the caller, so that converting text after text allocates once.
void Widen(std::string_view text, std::wstring& out);
// A half of a surrogate pair without its other half becomes U+FFFD, as the system converts it.
std::string Narrow(std::wstring_view text);
// What a read of at most units UTF-16 units gave, with a pair's first half left alone at its
// end dropped: a read into a full buffer may cut a pair in two.
std::string NarrowRead(const wchar_t* text, std::size_t units, bool bufferFull);

}  // namespace os::win32
