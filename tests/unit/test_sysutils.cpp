/*
 * Checks the conversions between text and 32-bit integers. A table drives TryStrToInt, where an
 * empty optional means the text was refused; StrToInt must throw EConvertError for such a text,
 * with the token quoted in the message.
 */
#include <gtest/gtest.h>

#include "ui/sysutils.h"

using ui::TryStrToInt;

// Hex digits fill the 32 bits as a pattern, so $FFFFFFFF reads as -1, while decimal 2147483648 is
// out of range and refused. A sign goes with decimal only: -8 would read, -$10 does not.
TEST(StrToInt, ReadsTheTextsOfTheIntegerRule) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"120", 120},          {"  120", 120},        {"+120", 120},
      {"$78", 120},          {"0x78", 120},         {"0X78", 120},
      {"x78", 120},          {"X78", 120},          {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX}, {"$FFFFFFFF", -1}, {"0xffffffff", -1},
      {"$80000000", INT32_MIN},  {"007", 7},        {"-0", 0},
      {"2147483648", {}},    {"-2147483649", {}},   {"$100000000", {}},
      {"12px", {}},          {"1e3", {}},           {"", {}},
      {" ", {}},             {"-", {}},             {"+", {}},
      {"$", {}},             {"0x", {}},            {"-$10", {}},
      {"+0x10", {}},         {"120 ", {}},          {"true", {}},
      {"99999999999999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TryStrToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(StrToInt, ConversionErrorNamesTheToken) {
  try {
    ui::StrToInt("12px");
    FAIL();
  } catch (const ui::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'12px' is not a valid integer value");
  }
  EXPECT_THROW(ui::StrToInt(""), ui::EConvertError);
}

TEST(IntToStr, PrintsSignedAndUnsignedForms) {
  EXPECT_EQ(ui::IntToStr(-8), "-8");
  EXPECT_EQ(ui::IntToStr(INT32_MIN), "-2147483648");
  EXPECT_EQ(ui::UIntToStr(4294967295u), "4294967295");
  EXPECT_EQ(ui::UIntToStr(0), "0");
}
