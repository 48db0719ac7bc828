// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>

#include "stream/format.h"

namespace velkorn {
namespace {

// The hexadecimal part shows the 32-bit pattern, the decimal part the signed value, so -1 gives
// "$FFFFFFFF (=-1)". There are no leading zeros.
TEST(Format, HexAndHexDec) {
  const struct {
    std::int32_t value;
    const char* hex;
    const char* hexdec;
  } cases[] = {
      {0, "$0", "$0 (=0)"},
      {26, "$1A", "$1A (=26)"},
      {4660, "$1234", "$1234 (=4660)"},
      {-1, "$FFFFFFFF", "$FFFFFFFF (=-1)"},
      {INT32_MIN, "$80000000", "$80000000 (=-2147483648)"},
      {127040, "$1F040", "$1F040 (=127040)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatHex(c.value), c.hex);
    EXPECT_EQ(FormatHexDec(c.value), c.hexdec);
  }
}

// Below 10 both bases look alike, so one digit is enough. From 10 on both are shown, and from 32
// to 126, the printable ASCII range, the character as well.
TEST(Format, Byte) {
  const struct {
    std::uint8_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {9, "9"},
      {10, "$A (=10)"},
      {31, "$1F (=31)"},
      {32, "$20 (=32 =' ')"},
      {39, "$27 (=39 =''')"},
      {65, "$41 (=65 ='A')"},
      {126, "$7E (=126 ='~')"},
      {127, "$7F (=127)"},
      {255, "$FF (=255)"},
  };
  for (const auto& c : cases) {
    // As an int the trace shows a number; a std::uint8_t would print as a character.
    SCOPED_TRACE(int{c.value});
    EXPECT_EQ(FormatByte(c.value), c.text);
  }
}

// The result is a percentage whose further digits are dropped: 2 of 3 is 66.666..., written
// "66.66". A part larger than the whole goes past 100.
TEST(Format, RatioIsCutNotRounded) {
  const struct {
    std::int32_t part;
    std::int32_t whole;
    const char* text;
  } cases[] = {
      {1, 3, "33.33"},  {2, 3, "66.66"},    {1, 8, "12.50"},     {0, 1000, "0.00"},
      {5, 5, "100.00"}, {10, 1000, "1.00"}, {29, 10000, "0.28"}, {3, 1, "300.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatRatio(c.part, c.whole, 2), c.text);
  }
  // The last argument is the number of decimals.
  EXPECT_EQ(FormatRatio(1, 3, 4), "33.3333");
}

}  // namespace
}  // namespace velkorn
