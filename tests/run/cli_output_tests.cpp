// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "run/cli_process.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

// Checks where velkorn-cli puts a patched file and when it declines to write one. Each test writes
// a script into a temporary directory, runs the program on it and compares the status, the
// messages and the file on disk. A save that does not happen gives status 1, and a file already
// there keeps its bytes.
constexpr const char* MakeScript = "%MAKEFILE out.bin 2\n%PATCH 0 $41 $42\n%END\n";
// What MakeScript leaves in out.bin; the two have to change together.
const std::vector<std::uint8_t> Patched = {0x41, 0x42};

TEST(VelkornCliOutput, ReplacesAnExistingFileOnlyWithOverwrite) {
  TTempDir dir;
  const std::string script = dir.Write("s.pat", MakeScript);
  struct TCase {
    const char* name;
    std::string output;  // -o
    std::string target;  // where the file lands
  };
  const TCase cases[] = {
      {"a file path", dir.File("given.bin"), dir.File("given.bin")},
      {"a directory keeps the file's own name", dir.Path(), dir.File("out.bin")},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Puts the old file back for each case, since the run with --overwrite replaces it. The
    // refused run has to come first for the same reason.
    dir.Write(StripDirectory(test.target), "old");

    const TCliResult refused = RunCli({"-o", test.output, script});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(ReadText(test.target), "old");
    EXPECT_EQ(refused.err,
              "velkorn-cli: not replacing existing file \"" + test.target + "\" (use --overwrite)\n");
    EXPECT_NE(refused.out.find("error: Patched file was NOT saved\n"), std::string::npos) << refused.out;

    const TCliResult replaced = RunCli({"-o", test.output, "--overwrite", script});
    EXPECT_EQ(replaced.status, 0) << replaced.out << replaced.err;
    EXPECT_EQ(ReadBytes(test.target), Patched);
    // The row names the file that was written, not the value of -o: for the directory case that is
    // out.bin inside it.
    EXPECT_NE(replaced.out.find("note: Patched file was saved to \"" + test.target + "\"\n"),
              std::string::npos);
  }
}

TEST(VelkornCliOutput, NeverReplacesAFileSavedEarlierInTheSameRun) {
  TTempDir dir;
  const std::string script =
      dir.Write("s.pat", "%MAKEFILE a.bin 1\n%PATCH 0 $61\n%MAKEFILE b.bin 1\n%PATCH 0 $62\n%END\n");
  // Both files of the script go to one.bin. The first save puts $61, "a", there; the second would
  // put "b" and is refused, because --overwrite covers only files from before the run.
  const TCliResult result = RunCli({"--overwrite", "-o", dir.File("one.bin"), script});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReadText(dir.File("one.bin")), "a");
  EXPECT_EQ(result.err,
            "velkorn-cli: not replacing \"" + dir.File("one.bin") + "\", written before in this run\n");
}

TEST(VelkornCliOutput, WithoutATerminalNothingWaitsAndUnansweredRequestersCancel) {
  TTempDir dir;
  const std::string script = dir.Write("s.pat", "%MAKEFILE out.bin 4\n%PATCH 0 1 2 3\n%PATCH 1 9\n%END\n");
  TCliRun run;
  run.arguments = {script};
  run.directory = dir.Path();
  run.input = "\n\ny\n";  // answers on standard input are not taken without a terminal
  const TCliResult result = RunCli(run);
  EXPECT_EQ(result.status, 1);
  // The overlap check runs (OK is the answer without a terminal), the save
  // requester counts as cancelled.
  EXPECT_NE(result.out.find("warning: WARNING: The patch at line 2 is partially overwritten"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("error: Patched file was NOT saved\n"), std::string::npos);
  EXPECT_FALSE(IsFile(dir.File("out.bin")));
}

}  // namespace
}  // namespace velkorn::test
