// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "script/token.h"

namespace velkorn {
namespace {

// The two results differ only for the 0x spelling: ParseInteger stops at the x and gives 0,
// ParseNumber reads hexadecimal.
struct TNumberCase {
  const char* text;
  std::int32_t integer;  // ParseInteger
  std::int32_t number;   // ParseNumber
  bool isNumber;
};

// "$" starts hexadecimal and "%" binary digits. Reading stops at the first character that is no
// digit, so "$12W" gives 18. Results keep their low 32 bits as a signed value: 4294967295 becomes
// -1. IsNumber tells a written zero such as "0" or "$0" from text that merely parses as 0, such as
// "abc"; "%0" and "-0" do not count as numbers.
TEST(TokenFunctions, NumberReadings) {
  const TNumberCase cases[] = {
      {"31", 31, 31, true},
      {"$1F", 31, 31, true},
      {"$1f", 31, 31, true},
      {"0x1F", 0, 31, true},
      {"0X1F", 0, 31, true},
      {"0x10", 0, 16, true},
      {"%101", 5, 5, true},
      {"-$10", -16, -16, true},
      {"+7", 7, 7, true},
      {"$12W", 18, 18, true},
      {"$1234RW", 0x1234, 0x1234, true},
      {"  42", 42, 42, true},
      {"1abc", 1, 1, true},
      {"0", 0, 0, true},
      {"00", 0, 0, true},
      {"0x0", 0, 0, true},
      {"$0", 0, 0, true},
      {"$100", 256, 256, true},
      {"$FFZ", 255, 255, true},
      {"%1", 1, 1, true},
      {"-3", -3, -3, true},
      {"%0", 0, 0, false},
      {"-0", 0, 0, false},
      {"$", 0, 0, false},
      {"$Z", 0, 0, false},
      {"abc", 0, 0, false},
      {"", 0, 0, false},
      {"-", 0, 0, false},
      {"\"12\"", 0, 0, false},
      {"4294967295", -1, -1, true},
      {"$FFFFFFFF", -1, -1, true},
      {"$100000001", 1, 1, true},  // wraps at 32 bits
      {"0x1F0x2", 0, 0x1F, true},  // every 0x becomes $, the digits end at the second $
  };
  for (const TNumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInteger(c.text), c.integer);
    EXPECT_EQ(ParseNumber(c.text), c.number);
    EXPECT_EQ(IsNumber(c.text), c.isNumber);
  }
}

// Only the first and the last character are looked at, so a single quote mark, being both, counts
// as quoted.
TEST(TokenFunctions, IsQuoted) {
  EXPECT_TRUE(IsQuoted("\"abc\""));
  EXPECT_TRUE(IsQuoted("\"\""));
  EXPECT_TRUE(IsQuoted("\""));
  EXPECT_FALSE(IsQuoted("\"abc"));
  EXPECT_FALSE(IsQuoted("abc\""));
  EXPECT_FALSE(IsQuoted(""));
}

// The letters after a backslash are case-sensitive: "\n" is a line feed, "\N" just "N". An unknown
// escape loses only its backslash, so "\x41" gives "x41", and a backslash at the very end is
// dropped.
TEST(TokenFunctions, UnescapeTable) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"a\\0b", std::string("a\0b", 3)},
      {"\\a\\b\\t\\n\\r", "\a\b\t\n\r"},
      {"\\N", "N"},
      {"\\\"", "\""},
      {"\\\\", "\\"},
      {"\\%\\#", "%#"},
      {"end\\", "end"},
      {"plain", "plain"},
      {"\\x41", "x41"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Unescape(c.text), c.expected);
  }
}

}  // namespace
}  // namespace velkorn
