// SPDX-License-Identifier: GPL-3.0-or-later
// A Keen 4 mod script written the way modders write them: lower-case
// commands, comments, blank lines, resource files, a raw patch, a patch file
// and a name for every level. It must run to the end with no warning.

#include <gtest/gtest.h>

#include <cstring>

#include "game_run_fixture.h"

namespace velkorn::test {
namespace {

using TModScriptTest = TGameRunTest;

// Builds a complete mod folder for Keen 4 1.4, runs one script over it and compares the saved
// executable byte for byte at fixed offsets. The table of level names drives both ends: a loop
// turns it into script commands, and a second loop looks for the same names at their offsets in
// the result. Resource files are filled with one repeated byte each, so a block that lands in the
// wrong place shows up as the wrong value. The rows reported during the run are checked between
// those two steps, since a script in this style must not cause a warning.
struct TNamedLevel {
  std::int32_t offset;
  const char* name;
};

// Level name slots of CK4 1.4 lie back to back from $1F040 with the sizes
// $10 $10 $10 $20 $20 $10 $10 $10 $10 $10 $10 $20 $20 $30 $20 $10 $10 $10 $20.
const TNamedLevel Levels[] = {
    {0x1F040, "Shadowlands"},
    {0x1F050, "Border Village"},
    {0x1F060, "Slug Village"},
    {0x1F070, "The Perilous Pit"},
    {0x1F090, "Cave of the Descendents"},
    {0x1F0B0, "Hillville"},
    {0x1F0C0, "Sand Yego"},
    {0x1F0D0, "Miragia"},
    {0x1F0E0, "Lifewater Oasis"},
    {0x1F0F0, "Pyramid Moons"},
    {0x1F100, "Pyramid Gnosti"},
    {0x1F110, "Pyramid of Shadows"},
    {0x1F130, "Pyramid of the Forbidden"},
    {0x1F150, "The Great Isle of Tar and Fire"},
    {0x1F180, "Isle of Fire"},
    {0x1F1A0, "Well of Wishes"},
    {0x1F1B0, "Bean-with-Bacon"},
    {0x1F1C0, "Megarocket"},
    {0x1F1D0, "Chasm of Chills"},
};

// The sizes passed here are repeated in the checks on the saved file, so change both together.
// Some blocks touch: 14256 bytes from $21080 end at $24830, where the MAPHEAD data begins, and the
// different fill values reveal an overrun.
std::vector<std::uint8_t> Filled(std::size_t size, std::uint8_t value) {
  return std::vector<std::uint8_t>(size, value);
}

TEST_F(TModScriptTest, AKeenFourModRunsToTheEndWithEveryTextInPlace) {
  WriteGame(Ck4v14);
  dir.Write("EGAHEAD.SVM", Filled(14256, 0xE1));
  dir.Write("EGADICT.SVM", Filled(1020, 0xE2));
  dir.Write("AUDIOHED.SVM", Filled(652, 0xA1));
  dir.Write("AUDIODCT.SVM", Filled(1024, 0xA2));
  dir.Write("MAPHEAD.SVM", Filled(402, 0x3A));
  dir.Write("TITLE.BIN", std::vector<std::uint8_t>{1, 2, 3, 4});

  // EGAGRAPH.SVM, GAMEMAPS.SVM and AUDIO.SVM are named here but not created, because for these
  // three the test looks for the file name inside the executable and not for file contents.
  std::string script =
      "# Shadow Valley -- a Keen 4 mod\r\n"
      "# Needs Keen 4 v1.4 (EGA)\r\n"
      "\r\n"
      "%ext ck4\r\n"
      "%version 1.4\r\n"
      "\r\n"
      "# Our own data files\r\n"
      "%egahead   EGAHEAD.SVM\r\n"
      "%egadict   EGADICT.SVM     # 1020 bytes is fine\r\n"
      "%audiohed  AUDIOHED.SVM\r\n"
      "%audiodct  AUDIODCT.SVM\r\n"
      "%maphead   MAPHEAD.SVM\r\n"
      "%egagraph  EGAGRAPH.SVM\r\n"
      "%gamemaps  GAMEMAPS.SVM\r\n"
      "%audio     AUDIO.SVM\r\n"
      "\r\n"
      "# Start with 5 lives\r\n"
      "%patch $1234 $05\r\n"
      "%patchfile $2000 TITLE.BIN\r\n"
      "\r\n"
      "# Level names\r\n";
  for (std::size_t n = 0; n < std::size(Levels); ++n) {
    script += "%level.name " + std::to_string(n) + " " + Levels[n].name + "\r\n";
    // Puts a blank line after names 4, 9 and 14, so the commands also have to work across gaps.
    if (n % 5 == 4) script += "\r\n";
  }
  // The text goes on over an indented second line and ends at the blank line. The indentation is
  // dropped and the line break is stored as a single \n.
  script +=
      "\r\n%level.entry 1 Keen sneaks into\r\n"
      "              the Border Village\r\n"
      "\r\n"
      "%end\r\n";

  Run(script);
  EXPECT_EQ(CommandRows(),
            "2|NOTE: %VERSION check succeeded at line 5 (current version is \"1.4\")\n"
            "2|Processing %EGAHEAD command with URL \"EGAHEAD.SVM\"\n"
            "2|Processing %EGADICT command with URL \"EGADICT.SVM\"\n"
            "2|Processing %AUDIOHED command with URL \"AUDIOHED.SVM\"\n"
            "2|Processing %AUDIODCT command with URL \"AUDIODCT.SVM\"\n"
            "2|Processing %MAPHEAD command with URL \"MAPHEAD.SVM\"\n"
            "2|Processing %PATCHFILE command with URL \"TITLE.BIN\"\n");
  for (const TRow& row : toolkit.rows) EXPECT_EQ(row.text.find("WARNING"), std::string::npos) << row.text;

  EXPECT_EQ(SavedAt(0x21080, 14256), Bytes(Filled(14256, 0xE1)));
  EXPECT_EQ(SavedAt(0x358F6, 1020), Bytes(Filled(1020, 0xE2)));
  EXPECT_EQ(SavedAt(0x20DF0, 652), Bytes(Filled(652, 0xA1)));
  EXPECT_EQ(SavedAt(0x354F6, 1024), Bytes(Filled(1024, 0xA2)));
  EXPECT_EQ(SavedAt(0x24830, 402), Bytes(Filled(402, 0x3A)));
  // The length is given explicitly because a plain literal would stop at the NUL: 12 characters
  // plus the terminator make 13.
  EXPECT_EQ(SavedAt(0x3292B, 13), std::string("EGAGRAPH.SVM\0", 13));
  EXPECT_EQ(SavedAt(0x32952, 13), std::string("GAMEMAPS.SVM\0", 13));
  EXPECT_EQ(SavedAt(0x32978, 10), std::string("AUDIO.SVM\0", 10));
  EXPECT_EQ(SavedAt(0x1234, 1), "\x05");
  EXPECT_EQ(SavedAt(0x2000, 4), "\x01\x02\x03\x04");
  for (const TNamedLevel& level : Levels) {
    SCOPED_TRACE(level.name);
    // Includes the terminator in the comparison. "Bean-with-Bacon" has 15 characters, so with its
    // NUL it fills a $10 slot exactly.
    EXPECT_EQ(SavedAt(level.offset, std::strlen(level.name) + 1), std::string(level.name) + '\0');
  }
  EXPECT_EQ(SavedAt(0x1F210, 36), std::string("Keen sneaks into\nthe Border Village\0", 36));
}

}  // namespace
}  // namespace velkorn::test
