// The integer reader, TryStrToInt and StrToInt, on arbitrary bytes: both agree with a second
// reading of the same rules built on the standard library's parser, the error names the text,
// and every number written in decimal or in hexadecimal reads back as itself.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "check.h"
#include "ui/sysutils.h"

namespace {

bool StartsDigit(std::string_view s, int base) {
  if (s.empty()) return false;
  const char c = s.front();
  if (c >= '0' && c <= '9') return true;
  return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// The whole of digits as an unsigned number in base, or nothing; from_chars stops at the first
// character that is not a digit and reports a value too large for 64 bits.
std::optional<std::uint64_t> Digits(std::string_view digits, int base) {
  if (!StartsDigit(digits, base)) return std::nullopt;  // also refuses a sign: "$-1", "+-1"
  std::uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Leading blanks; then "$", "x", "X", "0x" or "0X" and hexadecimal digits that fit in 32 bits,
// or an optional sign and decimal digits within the signed 32-bit range.
std::optional<std::int32_t> Reference(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  std::string_view rest = first == std::string_view::npos ? std::string_view() : text.substr(first);

  std::size_t prefix = 0;
  if (rest.substr(0, 2) == "0x" || rest.substr(0, 2) == "0X") prefix = 2;
  else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) prefix = 1;
  if (prefix) {
    const auto value = Digits(rest.substr(prefix), 16);
    if (!value || *value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
  }

  const bool negative = !rest.empty() && rest[0] == '-';
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) rest.remove_prefix(1);
  const auto value = Digits(rest, 10);
  if (!value) return std::nullopt;
  if (negative) {
    if (*value > 2147483648u) return std::nullopt;
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(*value));
  }
  if (*value > 2147483647u) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

std::string Shown(std::optional<std::int32_t> v) { return v ? std::to_string(*v) : "none"; }

std::string Hex(std::uint32_t value, const char* prefix) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%X", prefix, value);
  return text;
}

// Every way the program writes or may meet a number reads back as that number.
void CheckRoundTrip(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (const std::string& text : {ui::IntToStr(value), " " + ui::IntToStr(value), Hex(bits, "$"),
                                  Hex(bits, "0x"), Hex(bits, "X")}) {
    const auto read = ui::TryStrToInt(text);
    FUZZ_CHECK(read == value, "'" + text + "' read as " + Shown(read));
  }
  // Unsigned decimal fits only up to the signed maximum.
  const auto unsignedRead = ui::TryStrToInt(ui::UIntToStr(bits));
  FUZZ_CHECK(unsignedRead == (value >= 0 ? std::optional<std::int32_t>(value) : std::nullopt),
             ui::UIntToStr(bits) + " read as " + Shown(unsignedRead));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto expected = Reference(text);
  const auto read = ui::TryStrToInt(text);
  FUZZ_CHECK(read == expected,
             "'" + fuzz::Shown(text) + "' read as " + Shown(read) + ", not " + Shown(expected));

  try {
    const std::int32_t value = ui::StrToInt(text);
    FUZZ_CHECK(read == value, "StrToInt gave " + std::to_string(value) + " for '" +
                                  fuzz::Shown(text) + "', TryStrToInt " + Shown(read));
  } catch (const ui::EConvertError& error) {
    FUZZ_CHECK(!read, "StrToInt raised for '" + fuzz::Shown(text) + "'");
    const std::string message = "'" + std::string(text) + "' is not a valid integer value";
    FUZZ_CHECK(error.Message() == message, "message " + fuzz::Shown(error.Message()));
  }

  if (read) CheckRoundTrip(*read);
  if (size >= 4) {
    std::uint32_t bits;
    std::memcpy(&bits, data, 4);
    CheckRoundTrip(static_cast<std::int32_t>(bits));
  }
  return 0;
}
