// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream/text.h"

#include <gtest/gtest.h>

#include <string>

namespace velkorn {
namespace {

TEST(Text, CaseFolding) {
  // ASCII folding leaves every other byte alone; Latin-1 folding also maps
  // the Latin-1 letters whose other case is inside Latin-1.
  const struct {
    std::string text, upper, lower, upperLatin1, lowerLatin1;
  } cases[] = {
      {"Keen4e.Exe", "KEEN4E.EXE", "keen4e.exe", "KEEN4E.EXE", "keen4e.exe"},
      {"@[`{", "@[`{", "@[`{", "@[`{", "@[`{"},
      {"\xE9\xC9", "\xE9\xC9", "\xE9\xC9", "\xC9\xC9", "\xE9\xE9"},
      // micro sign, sharp s, y with diaeresis, division and multiplication sign
      {"\xB5\xDF\xFF\xF7\xD7", "\xB5\xDF\xFF\xF7\xD7", "\xB5\xDF\xFF\xF7\xD7", "\xB5\xDF\xFF\xF7\xD7",
       "\xB5\xDF\xFF\xF7\xD7"},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToUpper(c.text), c.upper);
    EXPECT_EQ(ToLower(c.text), c.lower);
    EXPECT_EQ(ToUpperLatin1(c.text), c.upperLatin1);
    EXPECT_EQ(ToLowerLatin1(c.text), c.lowerLatin1);
  }
}

TEST(Text, EqualIgnoringCase) {
  EXPECT_TRUE(EqualIgnoringCase("maphead.ck4", "MAPHEAD.CK4"));
  EXPECT_TRUE(EqualIgnoringCase("", ""));
  EXPECT_FALSE(EqualIgnoringCase("MAPHEAD.CK4", "MAPHEAD.CK"));
  EXPECT_FALSE(EqualIgnoringCase("@", "`"));        // differ by the case bit, but are no letters
  EXPECT_FALSE(EqualIgnoringCase("\xE9", "\xC9"));  // Latin-1 letters are not folded
}

TEST(Text, Quotes) {
  EXPECT_EQ(WithoutQuotes("\"KEEN4E.EXE\""), "KEEN4E.EXE");
  EXPECT_EQ(WithoutQuotes("a\"b\"\"c"), "abc");
  EXPECT_EQ(Quoted(WithoutQuotes("\"x\"")), "\"x\"");
}

}  // namespace
}  // namespace velkorn
