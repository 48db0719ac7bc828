// SPDX-License-Identifier: GPL-3.0-or-later
// Resource location commands on synthetic executables of catalogued releases:
// the bytes at the catalogue's offsets and the exact rows of every refusal.

#include <gtest/gtest.h>

#include "game_run_fixture.h"

namespace velkorn::test {
namespace {

using TResourceCommandTest = TGameRunTest;

// Byte i is seed + 13 * i modulo 256, so seed 0x5A gives 5A, 67, 74 and so on. Neighbouring bytes
// always differ, and the pattern repeats only after 256 bytes, so data copied from a slightly
// wrong position shows up in a comparison.
std::vector<std::uint8_t> DataFile(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
  return bytes;
}

TEST_F(TResourceCommandTest, FileNamesAreWrittenWithTheirZeroWhenTheyFit) {
  WriteGame(Ck4v14);
  // EGAGRAPH.CK4 takes 12 of the 13 bytes; the quoted map name keeps its
  // inner blanks and loses its quotes (11 of 13); AUDIO.CK4 fills all 10.
  Run("%EXT CK4\n%VERSION 1.4\n"
      "%EGAGRAPH EGAGRAPH.CK4\n"
      "%GAMEMAPS \"MAPS  X.CK4\"\n"
      "%AUDIO AUDIO.CK4\n"
      "%END\n");
  // A file name that fits is written without a row of its own; only the version check reports.
  EXPECT_EQ(CommandRows(), "2|NOTE: %VERSION check succeeded at line 2 (current version is \"1.4\")\n");
  // The explicit length 13 keeps the closing zero in the string. The fourteenth byte must still be
  // the original one, which shows that the write stopped at the end of the field.
  EXPECT_EQ(SavedAt(0x3292B, 14), std::string("EGAGRAPH.CK4\0", 13) + OriginalAt(0x3292B + 13, 1));
  // The old name's bytes behind the new zero keep their values.
  EXPECT_EQ(SavedAt(0x32952, 13), std::string("MAPS  X.CK4\0", 12) + OriginalAt(0x32952 + 12, 1));
  EXPECT_EQ(SavedAt(0x32978, 10), std::string("AUDIO.CK4\0", 10));
}

TEST_F(TResourceCommandTest, EgaheadBecomesAFileNameWhenTheReleaseSaysSo) {
  // No built-in release sets the switch; a user catalogue can.
  WriteGame(Ck4v14);
  // The user catalogue only turns the entry into a file name and sets its space to 13 bytes; the
  // name still lands at 0x21080, where the table goes in the other tests.
  dir.Write("patcher.ini", "[CK4::1.4]\negahead is filename = 1\negahead.maxsize = 13\n");
  Run("%EXT CK4\n%EGAHEAD EGAHEAD.MOD\n%END\n");
  // No "Processing" row appears, because the argument is now written as text and not opened as a
  // data file.
  EXPECT_EQ(CommandRows(), "");
  EXPECT_EQ(SavedAt(0x21080, 12), std::string("EGAHEAD.MOD\0", 12));
  EXPECT_TRUE(UnchangedOutside(0x21080, 12));
}

TEST_F(TResourceCommandTest, FileNamesThatDoNotFitAreRefused) {
  WriteGame(Ck4v14);
  // The closing zero counts towards the space: EGAGRAPH.CK44 needs 13 + 1 = 14 of 13 bytes, and
  // AUDIO.CK44 needs 10 + 1 = 11 of 10. Each is one byte too long and is refused whole, not cut
  // short.
  Run("%EXT CK4\n"
      "%EGAGRAPH EGAGRAPH.CK44\n"
      "%AUDIO AUDIO.CK44\n"
      "%EGALATCH EGALATCH.CK4\n"
      "%EGASPRIT EGASPRIT.CK4\n"
      "%GAMEMAPS \"\"\n"
      "%END\n");
  EXPECT_EQ(CommandRows(),
            "1|ERROR: %EGAGRAPH file name length exceeds available space (1 byte(s) too long) at line 2. "
            "String is NOT patched!\n"
            "1|ERROR: %AUDIO file name length exceeds available space (1 byte(s) too long) at line 3. "
            "String is NOT patched!\n"
            "1|ERROR: patching EGALATCH is not supported for current executable\n"
            "1|ERROR: patching EGASPRIT is not supported for current executable\n"
            "1|ERROR: missing file name in %GAMEMAPS instruction at line 6. String is NOT patched!\n");
  // An empty range leaves nothing out of the comparison, so the entire saved file must equal the
  // original.
  EXPECT_TRUE(UnchangedOutside(0, 0));
}

// One data file given to one table command, with the part of it that must arrive in the executable
// and the warning it must cause.
struct TTableCase {
  const char* command;
  const char* file;
  std::size_t fileBytes;
  std::int32_t offset;
  std::size_t seek;     // first byte of the data file that is written
  std::size_t written;  // bytes expected at offset
  const char* warning;  // row after the processing note, or ""
};

TEST_F(TResourceCommandTest, TablesTakeTheFileWithinTheirSize) {
  // The dictionary is accepted without a warning at both 1020 and 1024 bytes, but a shortfall is
  // measured from 1024: a 1000-byte file is reported as 24 short. Bytes beyond the table's size
  // are dropped with a warning, except for the object file, whose 50 trailing bytes pass without
  // one.
  const TTableCase cases[] = {
      {"EGADICT", "EGADICT.CK4", 1020, 0x358F6, 0, 1020, ""},
      {"EGADICT", "EGADICT.CK4", 1024, 0x358F6, 0, 1024, ""},
      {"EGADICT", "EGADICT.CK4", 1000, 0x358F6, 0, 1000, "0|WARNING: EGADICT.CK4 is 24 byte(s) too short!\n"},
      {"EGADICT", "EGADICT.CK4", 1030, 0x358F6, 0, 1024,
       "0|WARNING: EGADICT.CK4 is 6 byte(s) too long! Skipping the bytes at the end.\n"},
      {"AUDIOHED", "AUDIOHED.CK4", 652, 0x20DF0, 0, 652, ""},
      {"EGAHEAD", "EGAHEAD.CK4", 14256, 0x21080, 0, 14256, ""},
      // Map header and tile information are adjacent: 402 + 23004 bytes.
      {"WHOLEMAPHEAD", "MAPHEAD.CK4", 23406, 0x24830, 0, 23406, ""},
      {"WHOLEMAPHEAD", "MAPHEAD.CK4", 23407, 0x24830, 0, 23406,
       "0|WARNING: MAPHEAD.CK4 is 1 byte(s) too long! Skipping the bytes at the end.\n"},
      // An object file: the table starts behind its 122-byte header and is
      // taken at exactly the table's size.
      {"CKMHEAD.OBJ", "CKMHEAD.OBJ", 122 + 402 + 50, 0x24830, 122, 402, ""},
      {"CKMHEAD.OBJ", "CKMHEAD.OBJ", 122 + 400, 0x24830, 122, 400,
       "0|WARNING: CKMHEAD.OBJ is 2 byte(s) too short!\n"},
  };
  WriteGame(Ck4v14);
  for (const TTableCase& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.fileBytes));
    // A new toolkit drops the rows and answers of the previous case, which would otherwise mix
    // with this one's.
    toolkit = TScriptedToolkit();
    const std::vector<std::uint8_t> data = DataFile(c.fileBytes, 0x5A);
    dir.Write(c.file, data);
    Run(std::string("%EXT CK4\n%") + c.command + " " + c.file + "\n%END\n");
    EXPECT_EQ(CommandRows(), std::string("2|Processing %") + c.command + " command with URL \"" + c.file +
                                 "\"\n" + c.warning);
    // For the object file the comparison starts at byte 122 of the data, behind its header; for
    // the other tables it starts at 0.
    EXPECT_EQ(SavedAt(c.offset, c.written), Bytes(data).substr(c.seek, c.written));
    // A short file leaves the rest of the table as it was. An overrun would hit a neighbour:
    // EGAHEAD ends at 0x21080 + 14256 = 0x24830, exactly where the map header begins.
    EXPECT_TRUE(UnchangedOutside(c.offset, c.written));
  }
}

// Where one release keeps two of its file names and its graphics dictionary, as offsets into the
// saved file.
struct TReleaseCase {
  TRelease release;
  std::int32_t egagraph;
  std::int32_t gamemaps;
  std::int32_t egadict;
};

TEST_F(TResourceCommandTest, OffsetsComeFromTheIdentifiedRelease) {
  const TReleaseCase cases[] = {
      {Ck5Cga14, 0x30C6D, 0x30C94, 0x33F88},
      {Ck6v15, 0x33E4B, 0x33E72, 0x36F4E},
      {Kdr113, 0x26279, 0x2629E, 0x29846},
  };
  const std::vector<std::uint8_t> dictionary = DataFile(1024, 0x11);
  dir.Write("DICT.BIN", dictionary);
  for (const TReleaseCase& c : cases) {
    SCOPED_TRACE(c.release.ext);
    toolkit = TScriptedToolkit();
    WriteGame(c.release);
    // The script names neither a version nor an offset, so the positions can only come from the
    // release recognised in the file just written.
    Run("%EXT " + c.release.ext + "\n%EGAGRAPH GRAPH.MOD\n%GAMEMAPS MAPS.MOD\n%EGADICT DICT.BIN\n%END\n");
    // Lengths include the closing zero: GRAPH.MOD takes 9 + 1 bytes and MAPS.MOD takes 8 + 1.
    EXPECT_EQ(SavedAt(c.egagraph, 10), std::string("GRAPH.MOD\0", 10));
    EXPECT_EQ(SavedAt(c.gamemaps, 9), std::string("MAPS.MOD\0", 9));
    EXPECT_EQ(SavedAt(c.egadict, 1024), Bytes(dictionary));
  }
}

TEST_F(TResourceCommandTest, KeenDreamsMapDictionaryAndShortNameSpace) {
  WriteGame(Kdr113);
  const std::vector<std::uint8_t> dictionary = DataFile(1020, 0x22);
  dir.Write("MAPDICT.KDR", dictionary);
  // EGAGRAPH.KDR needs 12 + 1 = 13 bytes and is refused as one too long, so this release has room
  // for 12, one less than Keen 4. The refusal does not undo the dictionary written on the line
  // before.
  Run("%EXT KDR\n%MAPDICT MAPDICT.KDR\n%EGAGRAPH EGAGRAPH.KDR\n%END\n");
  EXPECT_EQ(CommandRows(),
            "2|Processing %MAPDICT command with URL \"MAPDICT.KDR\"\n"
            "1|ERROR: %EGAGRAPH file name length exceeds available space (1 byte(s) too long) at line 3. "
            "String is NOT patched!\n");
  EXPECT_EQ(SavedAt(0x29C46, 1020), Bytes(dictionary));
  // The map dictionary starts right where this release's EGADICT ends, 0x29846 + 1024 = 0x29C46,
  // so a write to the wrong one of the two would show here.
  EXPECT_TRUE(UnchangedOutside(0x29C46, 1020));
}

TEST_F(TResourceCommandTest, ReleasesWithoutResourceKeysRefuseEveryCommand) {
  WriteGame(Bm1v11);
  dir.Write("X.BIN", DataFile(10, 0));
  // X.BIN exists, so the refusals cannot be blamed on a missing data file. All four kinds of
  // command are covered: a table, the object file, the combined map table and a file name.
  Run("%EXT BM1\n%EGAHEAD X.BIN\n%CKMHEAD.OBJ X.BIN\n%WHOLEMAPHEAD X.BIN\n%EGAGRAPH X.BM1\n%END\n");
  EXPECT_EQ(CommandRows(),
            "1|ERROR: patching EGAHEAD is not supported for current executable\n"
            "1|ERROR: patching CKMHEAD.OBJ is not supported for current executable\n"
            "1|ERROR: patching WHOLEMAPHEAD is not supported for current executable\n"
            "1|ERROR: patching EGAGRAPH is not supported for current executable\n");
  EXPECT_TRUE(UnchangedOutside(0, 0));
}

TEST_F(TResourceCommandTest, OutsideCkpatchModeNothingIsWritten) {
  // Before any %EXT, and after %FILE opened a data file (which leaves the mode).
  dir.Write("DATA.BIN", DataFile(64, 1));
  // These answers serve the end of the run, once %FILE has opened DATA.BIN and there is something
  // to save.
  toolkit.fileAnswers.push_back("");
  toolkit.confirmAnswers.push_back(false);
  const std::string rows = Dump(RunScript(dir,
                                          "%EGADICT DICT.BIN\n"
                                          "%GAMEMAPS\n  MAPS.CK4\n"
                                          "%FILE DATA.BIN 64\n"
                                          "%MAPHEAD HEAD.BIN\n"
                                          "%END\n",
                                          toolkit));
  EXPECT_NE(rows.find("1|ERROR: encountered %EGADICT instruction while not in CKPATCH mode at line 1\n"
                      "1|ERROR: encountered %GAMEMAPS instruction while not in CKPATCH mode at line 3\n"),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("1|ERROR: encountered %MAPHEAD instruction while not in CKPATCH mode at line 5\n"),
            std::string::npos)
      << rows;
  // A refused command must still consume its argument; otherwise the file name would be read as
  // script text of its own and reported.
  EXPECT_EQ(rows.find("unhandled"), std::string::npos) << rows;
}

TEST_F(TResourceCommandTest, AFailedVersionCheckConsumesTheArgumentSilently) {
  WriteGame(Ck4v14);
  // DICT.BIN is never created, so a skipped %EGADICT that still looked for its file would add
  // rows. %VERSION ALL ends the skipped part without a row.
  Run("%EXT CK4\n%VERSION cga-1.4\n%EGAGRAPH EGAGRAPH.MOD\n%EGADICT DICT.BIN\n%VERSION ALL\n%END\n");
  EXPECT_EQ(
      CommandRows(),
      "2|NOTE: %VERSION check failed at line 2 (expected \"cga-1.4\" but current version is \"1.4\")\n");
  EXPECT_TRUE(UnchangedOutside(0, 0));
}

TEST_F(TResourceCommandTest, RecordsTakePartInTheOverlapCheck) {
  WriteGame(Ck4v14);
  dir.Write("CKMHEAD.OBJ", DataFile(122 + 402, 3));
  dir.Write("MAPHEAD.CK4", DataFile(23406, 4));
  Run("%EXT CK4\n"
      "%CKMHEAD.OBJ CKMHEAD.OBJ\n"
      "%WHOLEMAPHEAD MAPHEAD.CK4\n"
      "%EGAGRAPH EGAGRAPH.MOD\n"
      "%VERSION 1.4\n"
      "%PATCH $32930 $41\n"
      "%END\n",
      true);
  const std::string rows = Dump(toolkit.rows);
  // Both warnings are searched for as one string, so they must follow each other directly and in
  // script order.
  const std::string warnings =
      "0|WARNING: The patch at line 2 is COMPLETELY overwritten by the patch at line 3\n"
      "0|WARNING: The patch at line 4 is partially overwritten by the patch at line 6\n";
  EXPECT_NE(rows.find(warnings), std::string::npos) << rows;
}

}  // namespace
}  // namespace velkorn::test
