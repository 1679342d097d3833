#pragma once
// A UTF-8 text measured as the system's UTF-16 buffers count it: a character beyond the Basic
// Multilingual Plane takes two units (a surrogate pair), every other one. A byte that starts no
// well-formed sequence counts as one character, as the replacement character it turns into.
#include <cstddef>
#include <string_view>

namespace os {

// The bytes of the character that text starts with, and its UTF-16 units.
struct Utf8Step {
  std::size_t bytes = 0;
  std::size_t units = 0;
};

inline Utf8Step FirstCharacter(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t bytes = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
  if (bytes > text.size()) bytes = 1;
  for (std::size_t i = 1; i < bytes; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) bytes = 1;
  }
  return {bytes, bytes == 4 ? 2u : 1u};
}

inline std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  while (!text.empty()) {
    const Utf8Step step = FirstCharacter(text);
    units += step.units;
    text.remove_prefix(step.bytes);
  }
  return units;
}

// The longest start of text of at most `units` UTF-16 units that ends between two characters,
// so never inside a surrogate pair.
inline std::string_view Utf16Prefix(std::string_view text, std::size_t units) {
  std::size_t bytes = 0;
  while (bytes < text.size()) {
    const Utf8Step step = FirstCharacter(text.substr(bytes));
    if (step.units > units) break;
    units -= step.units;
    bytes += step.bytes;
  }
  return text.substr(0, bytes);
}

}  // namespace os
