// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "run/cli_process.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

constexpr const char* TwoFiles = "%MAKEFILE a.bin 2\n%MAKEFILE b.bin 3\n%END\n";

TEST(VelkornCliWrite, OutputEndingInASeparatorIsAFolderMadeWhenMissing) {
  TTempDir dir;
  const std::string script = dir.Write("s.pat", TwoFiles);
  const TCliResult result = RunCli({"--no-overlap-check", "-o", "build/mod/", script}, dir.Path());
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadBytes(dir.File("build/mod/a.bin")), (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(ReadBytes(dir.File("build/mod/b.bin")), (std::vector<std::uint8_t>{0, 0, 0}));
}

// A folder given with the system's own separator at its end takes the name
// with no second separator: "out\\a.bin" on Windows, not "out\\/a.bin".
TEST(VelkornCliWrite, FolderEndingInTheSystemsSeparatorIsJoinedWithoutAnother) {
  TTempDir dir;
  const std::string script = dir.Write("s.pat", "%MAKEFILE a.bin 2\n%DUMP d.bin\n%END\n");
  dir.Write("out/.keep", "");
  const std::string out = std::string("out") + static_cast<char>(std::filesystem::path::preferred_separator);
  const TCliResult result = RunCli({"--no-overlap-check", "-o", out, "--dump-dir", out, script}, dir.Path());
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("note: Patched file was saved to \"" + out + "a.bin\"\n"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.err, "velkorn-cli: dump written to \"" + out + "d.bin\"\n");
}

// A failed write says why, and does not count as written: the second file
// gets its own error instead of a refusal for a file that never was.
TEST(VelkornCliWrite, FailedSaveSaysWhyAndOnlyACompletedWriteCounts) {
  TTempDir dir;
  const std::string script = dir.Write("s.pat", TwoFiles);
  const TCliResult result = RunCli({"--no-overlap-check", "-o", "nodir/one.bin", script}, dir.Path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "note: Patching \"a.bin\" ended at line 2.\n"
            "note: 0 Byte(s) accessed, 0 Byte(s) modified in \"a.bin\". (mod ratio >= 0.00%)\n"
            "error: ERROR: cannot write \"nodir/one.bin\"\n"
            "note: Found end command. Parsing stopped at line 3.\n"
            "note: 0 Byte(s) accessed, 0 Byte(s) modified in \"b.bin\". (mod ratio >= 0.00%)\n"
            "error: ERROR: cannot write \"nodir/one.bin\"\n");
  const std::string why = "velkorn-cli: cannot write \"nodir/one.bin\": No such file or directory\n";
  EXPECT_EQ(result.err, why + why);
}

TEST(VelkornCliWrite, FailedDumpSaysWhy) {
  // A folder in which no file can be made, even by root.
  if (!IsDirectory("/proc/self")) GTEST_SKIP() << "no /proc here";
  TTempDir dir;
  const std::string script = dir.Write("s.pat", "%MAKEFILE a.bin 2\n%DUMP d.bin\n%END\n");
  const TCliResult result = RunCli({"--dump-dir", "/proc", "-o", "a.bin", script}, dir.Path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("error: ERROR: cannot write \"/proc/d.bin\"\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "velkorn-cli: cannot write \"/proc/d.bin\": No such file or directory\n");
}

// "-o afile/" asks for a folder where a file stands: say so, rather than the
// system's "File exists".
TEST(VelkornCliWrite, OutputFolderWhereAFileStandsSaysSo) {
  TTempDir dir;
  const std::string script = dir.Write("s.pat", "%MAKEFILE a.bin 2\n%END\n");
  dir.Write("afile", std::string("keep"));
  const TCliResult result = RunCli({"--no-overlap-check", "-o", "afile/sub/", script}, dir.Path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
            "velkorn-cli: cannot create directory \"afile/sub/\": \"afile\" names a file, not a folder");
  EXPECT_EQ(ReadText(dir.File("afile")), "keep");
}

}  // namespace
}  // namespace velkorn::test
