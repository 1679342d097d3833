/*
 * Converts signed 32-bit integers to and from text. TryStrToInt picks the hexadecimal or decimal
 * path from the prefix and reports failure as an empty optional, which StrToInt turns into an
 * exception.
 */
#include "ui/sysutils.h"

namespace ui {

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string_view rest = text.substr(i);

  // Both flag and prefix length. A sign before the prefix leaves it 0, so "-$10" goes to the
  // decimal loop and fails at "$".
  int hexPrefix = 0;
  if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    hexPrefix = 1;
  } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    hexPrefix = 2;
  }
  if (hexPrefix) {
    std::string_view digits = rest.substr(hexPrefix);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return std::nullopt;
      value = value * 16 + d;
      // Tested after each digit, so the 64-bit value cannot wrap however long the text is; leading
      // zeros cost nothing.
      if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }

  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;
  // The negative range is one larger: "-2147483648" passes, "2147483648" does not.
  const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  std::uint64_t value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  // Negated in 64 bits, since 2147483648 has no positive 32-bit form.
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                  : static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(std::string_view text) {
  if (auto value = TryStrToInt(text)) return *value;
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::string IntToStr(std::int32_t value) { return std::to_string(value); }
std::string UIntToStr(std::uint32_t value) { return std::to_string(value); }

}  // namespace ui
