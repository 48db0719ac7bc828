// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "run/cli_process.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

// Dump names that try to leave the dump directory in every way a script can
// write them: up and sideways, with "/" and with "\".
constexpr const char* DumpScript =
    "%MAKEFILE data.bin 4\n"
    "%PATCH 0 1 2 3 4\n"
    "%DUMP \"../escape.bin\"\n"
    "%DUMP sub/inner.bin 1 2\n"
    "%DUMP ..\\..\\win.bin 3\n"
    "%DUMP /abs.bin\n"
    "%END\n";

std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(VelkornCliDump, WritesOnlyInsideTheDumpDirectoryUnderTheBaseName) {
  TTempDir dir;
  const std::string script = dir.Write("work/s.pat", DumpScript);
  std::filesystem::create_directories(dir.File("dumps"));
  const TCliResult result =
      RunCli({"--dump-dir", dir.File("dumps"), "--no-overlap-check", script}, dir.File("work"));
  EXPECT_EQ(result.status, 1);  // data.bin itself is not saved: no -o
  std::string where;
  for (const char* name : {"escape.bin", "inner.bin", "win.bin", "abs.bin"}) {
    where += "velkorn-cli: dump written to \"" + dir.File("dumps/") + name + "\"\n";
  }
  EXPECT_EQ(result.err, where);
  EXPECT_EQ(Entries(dir.File("dumps")),
            (std::set<std::string>{"escape.bin", "inner.bin", "win.bin", "abs.bin"}));
  EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"dumps", "work"}));
  EXPECT_EQ(Entries(dir.File("work")), (std::set<std::string>{"s.pat"}));
  EXPECT_FALSE(IsFile("/abs.bin"));
  EXPECT_EQ(ReadBytes(dir.File("dumps/escape.bin")), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(ReadBytes(dir.File("dumps/inner.bin")), (std::vector<std::uint8_t>{2, 3}));
  EXPECT_EQ(ReadBytes(dir.File("dumps/win.bin")), (std::vector<std::uint8_t>{4}));
}

TEST(VelkornCliDump, ReplacesAnExistingDumpOnlyWithOverwrite) {
  TTempDir dir;
  const std::string script =
      dir.Write("s.pat", "%MAKEFILE data.bin 2\n%PATCH 0 $41 $42\n%DUMP d.bin\n%END\n");
  const std::string dumps = DirectoryPart(dir.Write("dumps/d.bin", "old"));
  const std::vector<std::string> arguments = {"--dump-dir", dumps, "-o", dir.File("out.bin"),
                                              "--no-overlap-check"};

  std::vector<std::string> refused_arguments = arguments;
  refused_arguments.push_back(script);
  const TCliResult refused = RunCli(refused_arguments);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(ReadText(dir.File("dumps/d.bin")), "old");
  EXPECT_EQ(refused.err, "velkorn-cli: not replacing existing file \"" + dir.File("dumps/d.bin") +
                             "\" (use --overwrite)\n");

  std::vector<std::string> replaced_arguments = arguments;
  replaced_arguments.insert(replaced_arguments.end(), {"--overwrite", script});
  const TCliResult replaced = RunCli(replaced_arguments);
  EXPECT_EQ(replaced.status, 0) << replaced.out << replaced.err;
  EXPECT_EQ(ReadText(dir.File("dumps/d.bin")), "AB");
}

// Two dump names that differ only in letter case are one file where the
// file system ignores case (Windows): the second does not replace the first
// one written in the same run. Elsewhere they are two files.
TEST(VelkornCliDump, NamesThatTheFileSystemTakesForOneAreWrittenOnce) {
  TTempDir dir;
  const std::string script = dir.Write(
      "s.pat", "%MAKEFILE data.bin 2\n%PATCH 0 $41 $42\n%DUMP d.bin\n%PATCH 0 $43\n%DUMP D.BIN\n%END\n");
  const std::string dumps = dir.File("dumps");
  std::filesystem::create_directories(dumps);
  const TCliResult result =
      RunCli({"--dump-dir", dumps, "--overwrite", "-o", dir.File("out.bin"), "--no-overlap-check", script});
  if (FileSystemIgnoresCase()) {
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("not replacing \"" + dumps + "/D.BIN\", written before in this run"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadText(dir.File("dumps/d.bin")), "AB");
  } else {
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(ReadText(dir.File("dumps/d.bin")), "AB");
    EXPECT_EQ(ReadText(dir.File("dumps/D.BIN")), "CB");
  }
}

TEST(VelkornCliDump, NamesWithoutAFileNameAndMissingOptionWriteNothing) {
  TTempDir dir;
  std::filesystem::create_directories(dir.File("dumps"));
  const std::string script = dir.Write("s.pat", "%MAKEFILE data.bin 1\n%DUMP \"..\"\n%END\n");
  const TCliResult dot_dot = RunCli({"--dump-dir", dir.File("dumps"), "--no-overlap-check", script});
  EXPECT_EQ(dot_dot.err, "velkorn-cli: %DUMP target \"..\" is not a file name; nothing written\n");
  EXPECT_TRUE(Entries(dir.File("dumps")).empty());

  // Without --dump-dir and without a terminal the dump counts as cancelled.
  const std::string plain = dir.Write("p.pat", "%MAKEFILE data.bin 1\n%DUMP d.bin\n%END\n");
  const TCliResult unanswered = RunCli({"--no-overlap-check", plain}, dir.Path());
  EXPECT_EQ(unanswered.err, "velkorn-cli: \"d.bin\" not written (use --dump-dir DIR)\n");
  EXPECT_FALSE(IsFile(dir.File("d.bin")));
}

// A --dump-dir that ends in a separator is made at the first dump, as
// "-o out/" is at the first save.
TEST(VelkornCliDump, DumpFolderEndingInASeparatorIsMadeWhenMissing) {
  TTempDir dir;
  const std::string script =
      dir.Write("s.pat", "%MAKEFILE data.bin 2\n%PATCH 0 $41 $42\n%DUMP d.bin\n%END\n");
  const TCliResult made =
      RunCli({"--dump-dir", "dumps/new/", "-o", "out.bin", "--no-overlap-check", script}, dir.Path());
  EXPECT_EQ(made.status, 0) << made.out << made.err;
  EXPECT_EQ(made.err, "velkorn-cli: dump written to \"dumps/new/d.bin\"\n");
  EXPECT_EQ(ReadText(dir.File("dumps/new/d.bin")), "AB");
}

// The script names the dump: control characters in its name reach standard
// error as ^X, never raw to the terminal.
TEST(VelkornCliDump, ControlCharactersOfADumpNameAreEscapedOnStandardError) {
  TTempDir dir;
  const std::string script = dir.Write("s.pat", "%MAKEFILE data.bin 1\n%DUMP \"x\x1B[2Jy.bin\"\n%END\n");
  const TCliResult result = RunCli({"--no-overlap-check", script}, dir.Path());
  EXPECT_EQ(result.err, "velkorn-cli: \"x^[[2Jy.bin\" not written (use --dump-dir DIR)\n");
}

}  // namespace
}  // namespace velkorn::test
