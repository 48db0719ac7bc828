// SPDX-License-Identifier: GPL-3.0-or-later
// Level text commands on synthetic executables of catalogued releases: the
// bytes written into the catalogue's slots, the exact rows of every refusal,
// and the patch records in the overlap check and across %NEWPARAS.

#include <gtest/gtest.h>

#include "game_run_fixture.h"

namespace velkorn::test {
namespace {

using TLevelCommandTest = TGameRunTest;

// File positions within the load image, without the MZ header. The two entry slots lie $20 apart,
// which is the 32 bytes each text may fill including its closing zero.
constexpr std::int32_t Ck4Name1 = 0x1F050;
constexpr std::int32_t Ck4Entry0 = 0x1F1F0;
constexpr std::int32_t Ck4Entry1 = 0x1F210;
// CK1 1.1, level 11: four lines of 20 characters, each followed by 10 and 0.
constexpr std::int32_t Ck1Hint11 = 0x153AC;
// 20 characters, the line feed and the zero. A whole hint of four lines takes 88 bytes.
constexpr std::int32_t HintLineBytes = 22;

// Gives the bytes a hint line should have in the image: "One" is followed by 17 blanks, a line
// feed and a zero. The text may have at most 20 characters, since the subtraction is unsigned and
// would wrap around.
std::string HintLine(const std::string& text) {
  std::string line = text + std::string(20 - text.size(), ' ');
  line += '\n';
  line += '\0';
  return line;
}

// "Sixteen chars!!!" has 16 characters and needs 17 bytes with its zero. These refusals name the
// line after the command, because the text has been read by the time they are made.
TEST_F(TLevelCommandTest, LevelNameFillsItsSlotAndOneByteMoreIsRefused) {
  WriteGame(Ck4v14);
  Run("%EXT CK4\n"
      "%LEVEL.NAME 1 Border Village!\n"   // 15 characters and the zero: 16
      "%LEVEL.NAME 0 Sixteen chars!!!\n"  // one too many
      "%LEVEL.NAME 19 Nowhere\n"
      "%END\n");
  EXPECT_EQ(CommandRows(),
            "1|ERROR: %LEVEL.NAME text exceeds available space (1 byte(s) too long) at line 4. Text is NOT "
            "patched!\n"
            "1|ERROR: unsupported level number 19 in %LEVEL.NAME instruction at line 5\n");
  // The explicit length keeps the closing zero in the expected string; without it the string would
  // end before the zero.
  EXPECT_EQ(SavedAt(Ck4Name1, 16), std::string("Border Village!\0", 16));
  EXPECT_TRUE(UnchangedOutside(Ck4Name1, 16));
}

// The comment and the blanks around each line are dropped before joining, and the empty line adds
// nothing. Level 1 needs 11 + 1 + 18 characters and a zero, 31 bytes; level 0 needs 33.
TEST_F(TLevelCommandTest, EntryTextOnTwoLinesIsJoinedByALineFeed) {
  WriteGame(Ck4v14);
  Run("%EXT CK4\n"
      "%LEVEL.ENTRY 1 Keen enters   # a comment\n"
      "               the Border Village\n"
      "\n"
      "%LEVEL.ENTRY 0 Keen enters the\n"  // 15 + 1 + 16 = 32 in a slot of 32
      "Shadowlands now!\n"
      "%END\n");
  EXPECT_EQ(CommandRows(),
            "1|ERROR: %LEVEL.ENTRY text exceeds available space (1 byte(s) too long) at line 7. Text is NOT "
            "patched!\n");
  const std::string text = "Keen enters\nthe Border Village";
  // Reads all 32 bytes of the slot: the last one is not needed by the text and must keep its
  // original value.
  EXPECT_EQ(SavedAt(Ck4Entry1, text.size() + 2), text + '\0' + OriginalAt(Ck4Entry1 + 31, 1));
  EXPECT_EQ(SavedAt(Ck4Entry0, 32), OriginalAt(Ck4Entry0, 32));
}

TEST_F(TLevelCommandTest, ALevelNumberThatIsNotANumberLeavesTheTextToTheDispatcher) {
  WriteGame(Ck4v14);
  Run("%EXT CK4\n%LEVEL.NAME Border Village\n%END\n");
  EXPECT_EQ(CommandRows(),
            "1|ERROR: expected level number but found \"Border\" in %LEVEL.NAME instruction at line 2\n"
            "0|WARNING: unhandled token \"Village\" at line 2 (line is \"%LEVEL.NAME Border Village\")\n");
}

TEST_F(TLevelCommandTest, ReleasesWithoutTheSlotReportAnUnsupportedLevelNumber) {
  struct TCase {
    TRelease release;
    const char* command;
    const char* row;
  } const cases[] = {
      {Kdr113, "%LEVEL.ENTRY 0 Welcome",
       "1|ERROR: unsupported level number 0 in %LEVEL.ENTRY instruction at line 3\n"},
      // Single-string hints: CK2 1.31 has no hint.offset[n].
      {Ck2v131, "%LEVEL.HINT 8 Hello",
       "1|ERROR: unsupported level number 8 in %LEVEL.HINT instruction at line 3\n"},
      // Multi-line hints exist only for some levels; this refusal comes
      // before the text is read.
      {Ck1v11, "%LEVEL.HINT 3 Hello\nthere",
       "1|ERROR: unsupported level number 3 in %LEVEL.HINT instruction at line 2\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.command);
    // The cases share one fixture object, so a new toolkit is needed to drop the rows and answers
    // of the case before.
    toolkit = TScriptedToolkit();
    WriteGame(c.release);
    Run("%EXT " + c.release.ext + "\n" + c.command + "\n%END\n");
    EXPECT_EQ(CommandRows(), c.row);
    // An empty range excludes nothing, so the whole image is compared.
    EXPECT_TRUE(UnchangedOutside(0, 0));
  }
}

TEST_F(TLevelCommandTest, VorticonsHintLinesArePaddedAndTerminated) {
  WriteGame(Ck1v11);
  // Three text lines: the fourth hint line becomes 20 blanks.
  Run("%EXT CK1\n%LEVEL.HINT 11 One\n  Two\n  Three\n%END\n");
  EXPECT_EQ(CommandRows(), "");
  EXPECT_EQ(SavedAt(Ck1Hint11, 4 * HintLineBytes),
            HintLine("One") + HintLine("Two") + HintLine("Three") + HintLine(""));
  EXPECT_TRUE(UnchangedOutside(Ck1Hint11, 4 * HintLineBytes));
}

// The empty line before the text is skipped, while the one inside it becomes a line of 20 blanks
// and uses up one of the four. That leaves no room for the fifth text line, which disappears
// without a row.
TEST_F(TLevelCommandTest, VorticonsHintBlankLinesCountOnlyAfterTheFirstTextLine) {
  WriteGame(Ck1v11);
  Run("%EXT CK1\n"
      "%LEVEL.HINT 11\n"
      "\n"
      "  Watch out for\n"
      "  the Vorticons\n"
      "\n"
      "  Good luck!\n"
      "  A fifth line is dropped\n"
      "%END\n");
  EXPECT_EQ(CommandRows(), "");
  EXPECT_EQ(SavedAt(Ck1Hint11, 4 * HintLineBytes),
            HintLine("Watch out for") + HintLine("the Vorticons") + HintLine("") + HintLine("Good luck!"));
  EXPECT_TRUE(UnchangedOutside(Ck1Hint11, 4 * HintLineBytes));
}

TEST_F(TLevelCommandTest, AVorticonsHintLineTooLongIsRefusedAlone) {
  WriteGame(Ck1v131);
  constexpr std::int32_t Ck1v131Hint11 = 0x152E8;
  Run("%EXT CK1\n"
      "%LEVEL.HINT 11 First line\n"
      "  123456789012345678901\n"
      "  Third\n"
      "  Fourth\n"
      "%END\n");
  // Strings are counted from 0, so number 1 is the second line. It has 21 characters, one more
  // than fits.
  EXPECT_EQ(
      CommandRows(),
      "1|ERROR: %LEVEL.HINT text exceeds available space for string number 1 (1 Byte(s) too long) at line 4. "
      "Text is NOT patched!\n");
  // The refused line keeps its original bytes, and the lines after it still go to their own places
  // instead of moving up.
  EXPECT_EQ(SavedAt(Ck1v131Hint11, 4 * HintLineBytes),
            HintLine("First line") + OriginalAt(Ck1v131Hint11 + HintLineBytes, HintLineBytes) +
                HintLine("Third") + HintLine("Fourth"));
}

// The commands skipped after the failed check must take their text with them. If they did not,
// "Two" or "Somewhere" would show up as unhandled tokens.
TEST_F(TLevelCommandTest, AFailedVersionCheckConsumesTheText) {
  WriteGame(Ck1v11);
  Run("%EXT CK1\n%VERSION 1.31\n"
      "%LEVEL.HINT 11 One\n  Two\n"
      "%LEVEL.NAME 1 Somewhere\n"
      "%VERSION ALL\n%END\n");
  EXPECT_EQ(CommandRows(),
            "2|NOTE: %VERSION check failed at line 2 (expected \"1.31\" but current version is \"1.1\")\n");
  EXPECT_TRUE(UnchangedOutside(0, 0));
}

// Calls RunScript directly because no game file is opened: there is nothing to save, and
// CommandRows would find no detection row to start from.
TEST_F(TLevelCommandTest, OutsideCkpatchModeTheTextIsConsumed) {
  const std::string rows = Dump(RunScript(dir,
                                          "%LEVEL.NAME 1 Border Village\n"
                                          "%LEVEL.HINT 11 One\n  Two\n"
                                          "%END\n",
                                          toolkit));
  EXPECT_EQ(rows,
            "1|ERROR: encountered %LEVEL.NAME instruction while not in CKPATCH mode at line 2\n"
            "1|ERROR: encountered %LEVEL.HINT instruction while not in CKPATCH mode at line 4\n"
            "2|Found end command. Parsing stopped at line 4\n");
}

// The names differ only in their fourth character, so of all the bytes written again only $1F053
// is reported.
TEST_F(TLevelCommandTest, ARewrittenNameShowsTheImageMessagesUnderItsLine) {
  WriteGame(Ck4v14);
  Run("%EXT CK4\n%LEVEL.NAME 1 AAAA\n%LEVEL.NAME 1 AAAB\n%END\n");
  EXPECT_EQ(CommandRows(),
            "0|Binary reports issue(s) for script line 3:\n"
            "3|WARNING: Trying to patch offset $1F053 (=127059) to value $42 (=66 ='B'). "
            "Offset has already been patched to $41 (=65 ='A') before\n");
  EXPECT_EQ(SavedAt(Ck4Name1, 5), std::string("AAAB\0", 5));
}

TEST_F(TLevelCommandTest, WritesOutsideTheImageAreReportedOnce) {
  // A user catalogue that places level 1's name three bytes before the end.
  WriteGame(Ck4v14);
  dir.Write("patcher.ini", "[CK4::1.4]\nname.offset[1] = $3D73D\n");
  // The image has 251712 (= $3D740) bytes. A, B and C fill the last three; D, E and the closing
  // zero fall outside, but only D gets a row.
  Run("%EXT CK4\n%LEVEL.NAME 1 ABCDE\n%END\n");
  EXPECT_EQ(CommandRows(),
            "1|ERROR: trying to patch out-of-range byte at offset $3D740 (=251712) to 'D' at line 3\n");
  EXPECT_EQ(SavedAt(0x3D73D, 3), "ABC");
}

TEST_F(TLevelCommandTest, RecordsTakePartInTheOverlapCheckAndMoveWithNewParagraphs) {
  WriteGame(Ck4v14);
  // The entry text covers $1F210 to $1F22E; two paragraphs move it to $1F230
  // to $1F24E, where the %PATCH lands. At the old place nothing overlaps.
  Run("%EXT CK4\n"
      "%VERSION 1.4\n"
      "%LEVEL.ENTRY 1 Keen enters\n"
      "  the Border Village\n"
      "%NEWPARAS 2\n"
      "%PATCH $1F24E $41\n"
      "%PATCH $1F22E $41\n"
      "%END\n",
      true);
  // The overlap rows come after the "Found end command." row, where CommandRows stops, so the full
  // list is searched here.
  const std::string rows = Dump(toolkit.rows);
  EXPECT_NE(
      rows.find("0|WARNING: The patch at lines 3 to 4 is partially overwritten by the patch at line 6\n"),
      std::string::npos)
      << rows;
  EXPECT_EQ(rows.find("by the patch at line 7"), std::string::npos) << rows;
  // Two paragraphs are 32 bytes, so the text is found that much further on in the saved image.
  EXPECT_EQ(SavedAt(Ck4Entry1 + 32, 19), "Keen enters\nthe Bor");
}

// The hint covers $153AC to $15403, 88 bytes, although the script gives only two text lines. The
// patch at $15403 writes the zero that is already there and still counts as an overlap, since
// ranges are compared and not values. $15404 is the first byte past the record and must not be
// reported.
TEST_F(TLevelCommandTest, HintRecordsCoverTheirLines) {
  WriteGame(Ck1v11);
  // The hint's record ends on the zero of its last line, $15403.
  Run("%EXT CK1\n%VERSION 1.1\n%LEVEL.HINT 11 One\n  Two\n%PATCH $15403 $00\n%PATCH $15404 $00\n%END\n",
      true);
  const std::string rows = Dump(toolkit.rows);
  EXPECT_NE(
      rows.find("0|WARNING: The patch at lines 3 to 4 is partially overwritten by the patch at line 5\n"),
      std::string::npos)
      << rows;
  EXPECT_EQ(rows.find("by the patch at line 6"), std::string::npos) << rows;
}

}  // namespace
}  // namespace velkorn::test
