// SPDX-License-Identifier: GPL-3.0-or-later
// Resource and level commands in CKPATCH mode with no file open: %FILE
// finishes the executable and its requester is cancelled, so the release
// section stays set while there is no image to write into.

#include <gtest/gtest.h>

#include "game_run_fixture.h"

namespace velkorn::test {
namespace {

struct TNoFileCase {
  const char* name;
  TRelease release;
  std::string commands;  // the script lines after %FILE
  std::string rows;      // from the cancelled requester on
};

void PrintTo(const TNoFileCase& c, std::ostream* out) { *out << c.name; }

const TNoFileCase NoFileCases[] = {
    {"ResourceCommands", Ck4v14, "%EGAGRAPH EGAGRAPH.MOD\n%EGADICT DICT.BIN\n",
     "User aborted Open \"MISSING.DAT\" dialog\n"
     "1|ERROR: encountered %EGAGRAPH instruction at line 3 while no file is open\n"
     "1|ERROR: encountered %EGADICT instruction at line 4 while no file is open\n"
     "2|Found end command. Parsing stopped at line 5\n"},
    {"LevelCommands", Ck1v11, "%LEVEL.HINT 11 One\n  Two\n%LEVEL.NAME 1 Border Village\n",
     "User aborted Open \"MISSING.DAT\" dialog\n"
     "1|ERROR: encountered %LEVEL.HINT instruction at line 3 while no file is open\n"
     "1|ERROR: encountered %LEVEL.NAME instruction at line 6 while no file is open\n"
     "2|Found end command. Parsing stopped at line 6\n"},
};

class TCkpatchModeWithoutAFile : public TGameRunTest, public ::testing::WithParamInterface<TNoFileCase> {};

TEST_P(TCkpatchModeWithoutAFile, WritesNothing) {
  const TNoFileCase& c = GetParam();
  WriteGame(c.release);
  toolkit.confirmAnswers.push_back(false);
  toolkit.fileAnswers.push_back(dir.File("patched.exe"));
  toolkit.fileAnswers.push_back("");
  const std::string rows = Dump(
      RunScript(dir, "%EXT " + c.release.ext + "\n%FILE MISSING.DAT 10\n" + c.commands + "%END\n", toolkit));
  const std::size_t aborted = rows.find("User aborted Open");
  ASSERT_NE(aborted, std::string::npos) << rows;
  EXPECT_EQ(rows.substr(aborted), c.rows) << rows;
}

INSTANTIATE_TEST_SUITE_P(Commands, TCkpatchModeWithoutAFile, ::testing::ValuesIn(NoFileCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velkorn::test
