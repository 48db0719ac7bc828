// SPDX-License-Identifier: GPL-3.0-or-later
#include "script/script_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "script/token.h"

namespace velkorn {
namespace {

// A name stays a bare token where it can; blanks and comment marks need
// quotes (and a backslash then its escape); what a script cannot hold
// becomes the wildcard that matches it.
TEST(NameToken, WritesANameTheFileCommandsReadBack) {
  const struct {
    std::string name;
    std::string token;
    bool exact;
  } cases[] = {
      {"KEEN4E.EXE", "KEEN4E.EXE", true},
      {"a\\b%c.dat", "a\\b%c.dat", true},
      {"my game.exe", "\"my game.exe\"", true},
      {"no#1\\x.dat", "\"no#1\\\\x.dat\"", true},
      {"say \"hi\".dat", "\"say ?hi?.dat\"", false},
      {"J\xC3\xB6rg\x01.exe", "J??rg?.exe", false},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    bool exact = !entry.exact;
    EXPECT_EQ(NameToken(entry.name, &exact), entry.token);
    EXPECT_EQ(exact, entry.exact);
    if (IsQuoted(entry.token) && entry.exact) {
      EXPECT_EQ(WithoutQuotes(Unescape(entry.token)), entry.name) << "as the file commands read it";
    }
  }
}

TEST(TScriptWriter, WrapsCommentsAtWordsAndShowsOnlyPrintableBytes) {
  TScriptWriter writer;
  writer.Comment("");
  writer.Comment(
      "A tab\there and a byte \xFF there, then words enough to reach past the end of the line width", 2);
  EXPECT_EQ(writer.Text(),
            "#\n"
            "# A tab?here and a byte ? there, then words enough to reach past the end of\n"
            "#   the line width\n");
}

}  // namespace
}  // namespace velkorn
