// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "run/cli_process.h"
#include "support/host_shell.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

const std::string SourceDir = VELKORN_SOURCE_DIR;

// A stand-in for DOSBox: writes its arguments, one a line, and the folder it
// runs in to ARGS, and copies that folder's DEMO.EXE to SEEN.
std::string WriteRecorder(const TTempDir& dir) {
  const std::string path = dir.Write("record.sh",
                                     "#!/bin/sh\n"
                                     "printf '%s\\n' \"$@\" > \"$RECORD_DIR/ARGS\"\n"
                                     "pwd >> \"$RECORD_DIR/ARGS\"\n"
                                     "cp DEMO.EXE \"$RECORD_DIR/SEEN\" 2>/dev/null\n"
                                     "exit 0\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

TCliRun Play(const TTempDir& dir, std::vector<std::string> arguments) {
  TCliRun run;
  run.arguments = {"play"};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.directory = dir.Path();
  // The copy goes to the temporary folder: TMPDIR names it on POSIX, TMP on Windows.
  run.environment = {{"RECORD_DIR", dir.Path()},
                     {"TMPDIR", dir.File("tmp")},
                     {"TMP", dir.File("tmp")},
                     {"TEMP", dir.File("tmp")}};
  std::filesystem::create_directories(dir.File("tmp"));
  return run;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(VelkornCliPlay, RunsTheScriptOnACopyAndStartsTheEmulatorThere) {
  if (!HasHostShell())
    GTEST_SKIP() << "the stand-in for DOSBox is a shell script, and " << NoHostShellReason();
  TTempDir dir;
  std::filesystem::copy(SourceDir + "/examples/demo", dir.File("game"));
  const std::vector<std::uint8_t> original = ReadBytes(dir.File("game/DEMO.EXE"));
  const std::string recorder = WriteRecorder(dir);
  // A relative --dosbox names the program from where velkorn-cli was started.
  const TCliResult result = RunCli(Play(dir, {"--dosbox", "./record.sh", "-q", "game/demo.pat"}));
  EXPECT_EQ(result.status, 0) << result.out << result.err;

  // The emulator ran in the copy, on the patched program, by an argument
  // vector; the copy is gone and the game folder is as it was.
  const std::vector<std::string> arguments = Lines(ReadText(dir.File("ARGS")));
  ASSERT_EQ(arguments.size(), 10u) << ReadText(dir.File("ARGS"));
  EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.end() - 1),
            (std::vector<std::string>{"-noautoexec", "-c", "MOUNT C .", "-c", "C:", "-c", "DEMO.EXE", "-c",
                                      "EXIT"}));
  EXPECT_EQ(DirectoryPart(arguments.back()), dir.File("tmp"));
  EXPECT_FALSE(IsDirectory(arguments.back()));
  EXPECT_EQ(result.err, "velkorn-cli play: starting \"" + recorder + "\" on \"DEMO.EXE\"\n");
  EXPECT_NE(ReadBytes(dir.File("SEEN")), original);
  EXPECT_EQ(ReadBytes(dir.File("game/DEMO.EXE")), original);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("game")), {}), 2);
}

TEST(VelkornCliPlay, RefusesClearlyAndTouchesNothing) {
  TTempDir dir;
  const std::string recorder = WriteRecorder(dir);
  dir.Write("data/data.pat", "%MAKEFILE a.bin 2\n%END\n");
  dir.Write("odd/odd.pat", "%MAKEFILE \"A B.EXE\" 2\n%PATCH 0 \"MZ\"\n%END\n");
  dir.Write("out/out.pat", "%MAKEFILE ../../escape.exe 2\n%PATCH 0 \"MZ\"\n%END\n");
  dir.Write("big/big.pat", "%END\n");
  std::filesystem::resize_file(dir.Write("big/HUGE.DAT", ""), 257u * 1024u * 1024u);
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"--dosbox", "no-such-emulator-here", "data/data.pat"},
       "velkorn-cli play: DOSBox not found: no program \"no-such-emulator-here\" on PATH (install DOSBox, or "
       "name it "
       "with --dosbox PROGRAM)\n"},
      {{"--dosbox", dir.File("none/dosbox"), "data/data.pat"},
       "velkorn-cli play: DOSBox not found: no program \"" + dir.File("none/dosbox") +
           "\" (install DOSBox, or name it with --dosbox PROGRAM)\n"},
      {{"--dosbox", recorder, "-q", "data/data.pat"},
       "velkorn-cli play: the script saved no executable; there is nothing to start\n"},
      {{"--dosbox", recorder, "-q", "odd/odd.pat"},
       "velkorn-cli play: cannot start \"A B.EXE\" in DOSBox: not a DOS file name (up to 8 letters, digits, "
       "_ - ~, a "
       "dot and 3 more)\n"},
      {{"--dosbox", recorder, "-q", "out/out.pat"},
       "velkorn-cli: not writing \"" + NativePath(dir.File("escape.exe")) +
           "\" outside the copy of the game folder\n"
           "velkorn-cli play: the script saved no executable; there is nothing to start\n"},
      {{"--dosbox", recorder, "big/big.pat"},
       "velkorn-cli play: the game folder \"" + NativePath(dir.File("big")) +
           "\" holds more than 256 MB; it is not copied\n"},
      {{"--dosbox", recorder, "--game-dir", dir.File("nothing"), "data/data.pat"},
       "velkorn-cli play: --game-dir \"" + dir.File("nothing") +
           "\" is not a directory\nTry 'velkorn-cli play --help' for more information.\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.err);
    const TCliResult result = RunCli(Play(dir, test.arguments));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, test.err);
    EXPECT_FALSE(IsFile(dir.File("ARGS")));  // the emulator never started
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("tmp")));
  }
  EXPECT_FALSE(PathExists(dir.File("escape.exe")));
  EXPECT_FALSE(PathExists(dir.File("../escape.exe")));
}

// The demo in DOSBox without a display: a stand-in in front of DOSBox sends
// the program's output to a file in the mounted folder, kept with --keep.
TEST(VelkornCliPlay, DemoPrintsThePatchedMessageInDosbox) {
  if (std::system("command -v dosbox >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "dosbox is not installed (make deps installs it): the demo was not played";
  }
  TTempDir dir;
  std::filesystem::copy(SourceDir + "/examples/demo", dir.File("game"));
  const std::vector<std::uint8_t> original = ReadBytes(dir.File("game/DEMO.EXE"));
  const std::string headless =
      dir.Write("headless-dosbox.sh",
                "#!/bin/bash\n"
                "printf '[sdl]\\noutput=surface\\n[mixer]\\nnosound=true\\n"
                "[speaker]\\npcspeaker=false\\n' > \"$RECORD_DIR/dosbox.conf\"\n"
                "arguments=()\n"
                "for argument; do\n"
                "  [ \"$argument\" = DEMO.EXE ] && argument='DEMO.EXE > OUTPUT.TXT'\n"
                "  arguments+=(\"$argument\")\n"
                "done\n"
                "exec timeout 120 dosbox -conf \"$RECORD_DIR/dosbox.conf\" \"${arguments[@]}\" "
                "-noconsole >\"$RECORD_DIR/dosbox.log\" 2>&1\n");
  ::chmod(headless.c_str(), 0755);
  TCliRun run = Play(dir, {"--keep", "--dosbox", headless, "game/demo.pat"});
  run.environment.insert(run.environment.end(),
                         {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", dir.Path()}});
  const TCliResult result = RunCli(run);
  EXPECT_EQ(result.status, 0) << result.err << ReadText(dir.File("dosbox.log"));
  const std::string kept_at = "velkorn-cli play: the copy is kept in \"";
  const std::size_t at = result.err.find(kept_at);
  ASSERT_NE(at, std::string::npos) << result.err;
  const std::string copy =
      result.err.substr(at + kept_at.size(), result.err.find('"', at + kept_at.size()) - at - kept_at.size());
  EXPECT_EQ(ReadText(copy + "/OUTPUT.TXT"), "Hello from Velkorn: this message was PATCHED.\r\n");
  EXPECT_EQ(ReadBytes(dir.File("game/DEMO.EXE")), original);
  EXPECT_NE(result.out.find("note: Patched file was saved to \"" + copy + "/DEMO.EXE\""), std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace velkorn::test
