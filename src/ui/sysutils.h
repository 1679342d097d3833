#pragma once
// Errors and number conversions of the class library.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// Base of every error the program raises; the message is what the user is shown.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  // The whole text, also past a zero character, where what() stops.
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A signed 32-bit integer from text: optional leading blanks, then either an optional sign and
// decimal digits in range, or a hexadecimal number introduced by "$", "x", "X", "0x" or "0X"
// that fits in 32 bits (two's complement, so "$FFFFFFFF" is -1). Nothing else.
std::optional<std::int32_t> TryStrToInt(std::string_view text);
// As TryStrToInt, raising EConvertError "'<text>' is not a valid integer value" on failure.
std::int32_t StrToInt(std::string_view text);

std::string IntToStr(std::int32_t value);    // "%d"
std::string UIntToStr(std::uint32_t value);  // "%u"

}  // namespace ui
