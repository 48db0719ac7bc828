// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile scripts and catalogues: file images above the size limit are
// refused before anything is allocated or written, catalogue counts that no
// release could have count as 0, and catalogue offsets and sizes at the ends
// of the 32-bit range give rows rather than undefined behaviour.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game_run_fixture.h"
#include "image/binary.h"
#include "stream/text.h"

namespace velkorn::test {
namespace {

using TBoundedInputTest = TGameRunTest;

// A file of the given size whose bytes are not stored (a sparse file).
void Grow(const std::string& path, std::uintmax_t bytes) {
  if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary).put('\0');
  std::filesystem::resize_file(path, bytes);
}

TEST_F(TBoundedInputTest, MakefileAboveTheLimitIsRefusedAndNothingIsWritten) {
  // Before the limit this made the run allocate 4 GB and write two 2 GB files.
  const std::string rows = Dump(RunScript(dir, "%MAKEFILE m.bin $7FFFFFFF\n%DUMP e.bin\n%END\n", toolkit));
  EXPECT_EQ(
      rows,
      "1|ERROR: size value $7FFFFFFF (=2147483647) in %MAKEFILE instruction at line 1 exceeds the limit "
      "of $4000000 (=67108864) bytes for a file\n"
      "2|Found end command. Parsing stopped at line 3\n");
  EXPECT_TRUE(toolkit.dialogs.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("e.bin")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("m.bin")));
}

TEST_F(TBoundedInputTest, MakefileOfExactlyTheLimitIsAFile) {
  const std::string rows =
      Dump(RunScript(dir, "%MAKEFILE m.bin $4000000\n%PATCH $3FFFFFF 1\n%ABORT\n", toolkit));
  EXPECT_EQ(rows, "2|Encountered %ABORT command at line 3 - patching aborted.\n");
  TScriptedToolkit second;
  EXPECT_EQ(Dump(RunScript(dir, "%MAKEFILE m.bin $4000001\n%PATCH 0 1\n%ABORT\n", second)).substr(0, 40),
            "1|ERROR: size value $4000001 (=67108865)");
}

TEST_F(TBoundedInputTest, DataFileAboveTheLimitIsNotOpened) {
  Grow(dir.File("big.dat"), MaxImageBytes + 1ull);
  const std::string rows = Dump(RunScript(dir, "%FILE big.dat -1\n%PATCH 0 1\n%END\n", toolkit));
  EXPECT_EQ(rows,
            "1|ERROR: file \"big.dat\" has a size of 67108865 bytes in %FILE instruction at line 1, over the "
            "limit of 67108864 bytes for a file\n"
            "2|Found end command. Parsing stopped at line 3\n");
  EXPECT_TRUE(toolkit.dialogs.empty());
}

TEST_F(TBoundedInputTest, ReleaseExecutableAboveTheLimitIsNoCandidate) {
  // A real CK4 1.4 executable with a huge tail: without the limit it would be
  // found and identified.
  WriteGame(Ck4v14);
  Grow(dir.File(Ck4v14.exe), MaxImageBytes + 1ull);
  toolkit.fileAnswers.push_back("");
  const std::string rows = Dump(RunScript(dir, "%EXT CK4\n%END\n", toolkit));
  EXPECT_EQ(rows,
            "2|Entering CKPATCH mode for extension CK4\n"
            "1|User aborted Open \"KEEN4*.EXE\" dialog\n"
            "2|User aborted %EXT CK4 command at line 1\n"
            "2|Found end command. Parsing stopped at line 2\n");
}

TEST_F(TBoundedInputTest, KnownVersionsOutOfRangeIsReportedOnceAndCountsAsZero) {
  // Every candidate and every look-up reads the count again; one row says it.
  WriteGame(Ck4v14);
  dir.Write("patcher.ini", "[CK4]\nknown versions = $7FFFFFFF\n");
  toolkit.fileAnswers = {dir.File(Ck4v14.exe), ""};
  EXPECT_EQ(
      Dump(RunScript(dir, "%EXT CK4\n%END\n", toolkit)),
      "2|Entering CKPATCH mode for extension CK4\n"
      "1|ERROR: bad catalogue value $7FFFFFFF (=2147483647) of \"known versions\" in section [CK4] (more "
      "than 4096), counted as 0\n"
      "2|Executable \"" +
          DosForm(dir.File(Ck4v14.exe)) +
          "\" opened for patching\n"
          "1|" +
          DosForm(dir.File(Ck4v14.exe)) +
          " is an unknown/unsupported version\n"
          "0|CK4 is not supported\n"
          "1|User aborted Open \"KEEN4*.EXE\" dialog\n"
          "2|User aborted %EXT CK4 command at line 1\n"
          "2|Found end command. Parsing stopped at line 2\n");
}

// A user catalogue merged over the built-in one, a script, and the rows of
// its patch commands. Each case once drove the run into a loop of 2^31 steps
// or into signed overflow of a position or a size.
struct TCatalogueCase {
  const char* name;
  TRelease release;
  const char* catalogue;
  const char* script;
  const char* rows;
};

const TCatalogueCase CatalogueCases[] = {
    {"HintLinesOutOfRange", Ck1v11, "[CK1::1.1]\nhint[2].lines = $7FFFFFFF\n",
     "%EXT CK1\n%LEVEL.HINT 2 Hi\n%ABORT\n",
     "1|ERROR: bad catalogue value $7FFFFFFF (=2147483647) of \"hint[2].lines\" in section [CK1::1.1] (more "
     "than 4096), counted as 0\n"
     "1|ERROR: unsupported level number 2 in %LEVEL.HINT instruction at line 2\n"
     "2|Encountered %ABORT command at line 3 - patching aborted.\n"},
    {"HintOffsetAtTheTopOfTheRange", Ck1v11, "[CK1::1.1]\nhint[11].offset[0] = $7FFFFFFF\n",
     "%EXT CK1\n%LEVEL.HINT 11 Hi\n%ABORT\n",
     "1|ERROR: trying to patch out-of-range byte at offset $7FFFFFFF (=2147483647) to 'H' at line 3\n"
     "2|Encountered %ABORT command at line 3 - patching aborted.\n"},
    {"HintWidthAtTheBottomOfTheRange", Ck1v11, "[CK1::1.1]\nhint[11].maxsize[0] = $80000001\n",
     "%EXT CK1\n%LEVEL.HINT 11 Hi\n%ABORT\n",
     "1|ERROR: %LEVEL.HINT text exceeds available space for string number 0 (2147483649 Byte(s) too long) at "
     "line 3. Text is NOT patched!\n"
     "2|Encountered %ABORT command at line 3 - patching aborted.\n"},
    {"HintWidthAtTheTopOfTheRange", Ck1v11,
     "[CK1::1.1]\nhint[11].lines = 1\nhint[11].maxsize[0] = $7FFFFFF0\n",
     "%EXT CK1\n%LEVEL.HINT 11 Hi\n%ABORT\n",
     "1|ERROR: trying to patch out-of-range byte at offset $185B2 (=99762) to ' ' at line 3\n"
     "2|Encountered %ABORT command at line 3 - patching aborted.\n"},
    {"LevelNameSpaceAtTheBottomOfTheRange", Ck4v14, "[CK4::1.4]\nname.maxsize[1] = $80000000\n",
     "%EXT CK4\n%LEVEL.NAME 1 Hi\n%ABORT\n",
     "1|ERROR: %LEVEL.NAME text exceeds available space (2147483651 byte(s) too long) at line 3. Text is NOT "
     "patched!\n"
     "2|Encountered %ABORT command at line 3 - patching aborted.\n"},
    {"TableOffsetAtTheBottomOfTheRange", Ck4v14, "[CK4::1.4]\negahead.offset = $80000000\n",
     "%EXT CK4\n%EGAHEAD patcher.ini\n%ABORT\n",
     "2|Processing %EGAHEAD command with URL \"patcher.ini\"\n"
     "0|WARNING: patcher.ini is 14218 byte(s) too short!\n"
     "1|ERROR: trying to patch out-of-range byte in %EGAHEAD \"patcher.ini\" at line 2. Instruction "
     "aborted.\n"
     "2|Encountered %ABORT command at line 3 - patching aborted.\n"},
    {"TableSizesSumAboveTheRange", Ck4v14, "[CK4::1.4]\nmaphead.maxsize = $7FFFFFFF\ntileinfo.maxsize = 2\n",
     "%EXT CK4\n%WHOLEMAPHEAD patcher.ini\n%ABORT\n",
     "2|Processing %WHOLEMAPHEAD command with URL \"patcher.ini\"\n"
     "0|WARNING: patcher.ini is 2147483587 byte(s) too short!\n"
     "2|Encountered %ABORT command at line 3 - patching aborted.\n"},
    {"FileNameSpaceAtTheBottomOfTheRange", Ck4v14, "[CK4::1.4]\ngamemaps.maxsize = $80000000\n",
     "%EXT CK4\n%GAMEMAPS MAPS.CK4\n%ABORT\n",
     "1|ERROR: %GAMEMAPS file name length exceeds available space (2147483657 byte(s) too long) at line 2. "
     "String is NOT patched!\n"
     "2|Encountered %ABORT command at line 3 - patching aborted.\n"},
    {"FileNameOffsetAtTheTopOfTheRange", Ck4v14, "[CK4::1.4]\ngamemaps.offset = $7FFFFFFF\n",
     "%EXT CK4\n%GAMEMAPS MAPS.CK4\n%ABORT\n",
     "1|ERROR: trying to %PATCH out-of-range byte at offset $7FFFFFFF (=2147483647) to 'M' at line 2\n"
     "2|Encountered %ABORT command at line 3 - patching aborted.\n"},
};

class TCatalogueCaseTest : public TBoundedInputTest, public ::testing::WithParamInterface<TCatalogueCase> {};

TEST_P(TCatalogueCaseTest, GivesItsRows) {
  const TCatalogueCase& c = GetParam();
  WriteGame(c.release);
  dir.Write("patcher.ini", c.catalogue);
  RunScript(dir, c.script, toolkit);
  EXPECT_EQ(CommandRows(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Hostile, TCatalogueCaseTest, ::testing::ValuesIn(CatalogueCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velkorn::test
