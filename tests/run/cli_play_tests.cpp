// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "run/cli_play_fixture.h"
#include "run/cli_process.h"
#include "support/host_shell.h"
#include "support/resource_limit.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

// Runs velkorn-cli play on a game folder in a temporary directory and checks that the patching and
// the start of the emulator happen in a copy. Play prepares the run, and the recorder takes the
// place of DOSBox, leaving ARGS, SEEN and MOUNTED for the test to read. A missing ARGS therefore
// means that the emulator was not started. The original game is compared with its bytes from
// before the run, and tmp is checked for leftovers. The last test uses a real DOSBox and is
// skipped where there is none.
const std::string SourceDir = VELKORN_SOURCE_DIR;

TEST(VelkornCliPlay, RunsTheScriptOnACopyAndStartsTheEmulatorThere) {
  if (!HasHostShell())
    GTEST_SKIP() << "the stand-in for DOSBox is a shell script, and " << NoHostShellReason();
  // A relative TMPDIR names a folder from where velkorn-cli was started.
  for (const bool relative_tmpdir : {false, true}) {
    SCOPED_TRACE(relative_tmpdir ? "relative TMPDIR" : "absolute TMPDIR");
    TTempDir dir;
    // Without options, copy takes the files directly in the demo folder and does not descend into
    // subfolders.
    std::filesystem::copy(SourceDir + "/examples/demo", dir.File("game"));
    const std::vector<std::uint8_t> original = ReadBytes(dir.File("game/DEMO.EXE"));
    const std::string recorder = WriteRecorder(dir);
    // A relative --dosbox names the program from where velkorn-cli was started.
    TCliRun run = Play(dir, {"--dosbox", "./record.sh", "-q", "game/demo.pat"});
    // This entry follows the absolute TMPDIR that Play has set, and the case relies on the later
    // one taking effect. The run starts in dir, so "tmp" means the same folder as before and the
    // checks below hold for both rounds.
    if (relative_tmpdir) run.environment.push_back({"TMPDIR", "tmp"});
    const TCliResult result = RunCli(run);
    EXPECT_EQ(result.status, 0) << result.out << result.err;

    // The emulator ran in the copy, on the patched program, by an argument
    // vector; the copy is gone and the game folder is as it was.
    const std::vector<std::string> arguments = Lines(ReadText(dir.File("ARGS")));
    // Nine arguments and the line from pwd make ten. The check must stop the test, because end() -
    // 1 and back() below need at least one line. "MOUNT C ." on a line of its own shows that it
    // arrived as one argument.
    ASSERT_EQ(arguments.size(), 10u) << ReadText(dir.File("ARGS"));
    EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.end() - 1),
              (std::vector<std::string>{"-noautoexec", "-c", "MOUNT C .", "-c", "C:", "-c", "DEMO.EXE", "-c",
                                        "EXIT"}));
    EXPECT_EQ(DirectoryPart(arguments.back()), dir.File("tmp"));
    EXPECT_FALSE(IsDirectory(arguments.back()));
    EXPECT_EQ(result.err, "velkorn-cli play: starting \"" + recorder + "\" on \"DEMO.EXE\"\n");
    // The recorder took SEEN while it ran, so a difference from the original means that the patch
    // was in place before the emulator started.
    EXPECT_NE(ReadBytes(dir.File("SEEN")), original);
    EXPECT_EQ(ReadBytes(dir.File("game/DEMO.EXE")), original);
    // DEMO.EXE and demo.pat, and nothing added by the run.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("game")), {}), 2);
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("tmp")));
  }
}

// --open paths are the user's: from the folder play was started in, and
// into the copy when they lie in the game folder. A script outside the game
// folder finds the files beside it as a normal run does, and what it dumps
// goes into the copy.
TEST(VelkornCliPlay, OpenPathsAndTheScriptsFolderAreTheUsers) {
  if (!HasHostShell())
    GTEST_SKIP() << "the stand-in for DOSBox is a shell script, and " << NoHostShellReason();
  TTempDir dir;
  std::filesystem::copy(SourceDir + "/examples/demo", dir.File("game"));
  const std::vector<std::uint8_t> original = ReadBytes(dir.File("game/DEMO.EXE"));
  // KEEN.EXE is in neither folder, so the program has to come from --open. MSG.BIN lies only
  // beside the script. The dump has a relative name and must land in the copy.
  dir.Write("mod/mod.pat", "%EXEFILE KEEN.EXE -1\n%PATCHFILE $20 MSG.BIN\n%DUMP OUT.BIN 0 4\n%END\n");
  dir.Write("mod/MSG.BIN", std::string("Hi from the mod.\r\n$"));
  const std::string recorder = WriteRecorder(dir);
  const TCliResult result = RunCli(Play(
      dir, {"--dosbox", recorder, "-q", "--game-dir", "game", "--open", "game/DEMO.EXE", "mod/mod.pat"}));
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const std::vector<std::string> said = Lines(result.err);
  ASSERT_EQ(said.size(), 2u) << result.err;
  const std::string dumped = "velkorn-cli: dump written to \"" + dir.File("tmp/velkorn-play-");
  // The end of the copy's folder name is not known beforehand, so only the text before it and the
  // last nine characters, /OUT.BIN and the quote, are compared.
  EXPECT_EQ(said[0].substr(0, dumped.size()), dumped);
  EXPECT_EQ(said[0].substr(said[0].size() - 9), "/OUT.BIN\"");
  EXPECT_EQ(said[1], "velkorn-cli play: starting \"" + recorder + "\" on \"DEMO.EXE\"");
  // The length 4 is needed because the third byte is zero, where a plain C string would end.
  EXPECT_EQ(ReadText(dir.File("MOUNTED/OUT.BIN")),
            std::string("\xB8\x02\x00\x8E", 4));  // the program's first bytes
  EXPECT_NE(ReadText(dir.File("MOUNTED/DEMO.EXE")).find("Hi from the mod."), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("game/DEMO.EXE")), original);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("game")), {}), 2);
  // mod.pat and MSG.BIN; OUT.BIN was not written beside the script.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("mod")), {}), 2);
}

// A run with an error row leaves a half-patched game: DOSBox is not started
// on it unless --force says so.
TEST(VelkornCliPlay, StartsDosboxOnlyAfterARunWithoutErrors) {
  if (!HasHostShell())
    GTEST_SKIP() << "the stand-in for DOSBox is a shell script, and " << NoHostShellReason();
  TTempDir dir;
  std::filesystem::copy(SourceDir + "/examples/demo", dir.File("game"));
  // The first patch succeeds and the second finds no file, which leaves DEMO.EXE half patched.
  dir.Write("game/err.pat", "%EXEFILE DEMO.EXE -1\n%PATCH $20 $41\n%PATCHFILE 0 NOPE.BIN\n%END\n");
  const std::string recorder = WriteRecorder(dir);
  const std::string not_found =
      "velkorn-cli: no file \"NOPE.BIN\" in the current folder or next to the script; the requester counts "
      "as "
      "cancelled (use --open PATH)\n";
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "--force" : "no --force");
    // ARGS must tell about this round only. In the first round there is none, and remove then just
    // returns false.
    std::filesystem::remove(dir.File("ARGS"));
    std::vector<std::string> arguments = {"--dosbox", recorder, "-q", "game/err.pat"};
    if (force) arguments.insert(arguments.begin(), "--force");
    const TCliResult result = RunCli(Play(dir, arguments));
    // The status stays 1 with --force too, although the recorder itself exits with 0: the error
    // row decides.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              not_found + (force ? "velkorn-cli play: starting \"" + recorder + "\" on \"DEMO.EXE\"\n"
                                 : "velkorn-cli play: the run reported 1 error row; DOSBox is not started "
                                   "on a half-patched game (use --force to start it anyway)\n"));
    EXPECT_EQ(IsFile(dir.File("ARGS")), force);
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("tmp")));
  }
}

// The copy names the file it could not make, and what the copy needs.
TEST(VelkornCliPlay, FullDiskWhileCopyingNamesTheFileAndTheSpaceNeeded) {
  if (!HasResourceLimits()) GTEST_SKIP() << NoResourceLimitsReason();
  TTempDir dir;
  std::filesystem::copy(SourceDir + "/examples/demo", dir.File("game"));
  dir.Write("game/BIG.DAT", std::string(64 * 1024, 'x'));
  // The message states the size of the whole game folder, not of the file that failed, so all
  // three files are added up.
  const std::int64_t needed = FileSize(dir.File("game/BIG.DAT")) + FileSize(dir.File("game/DEMO.EXE")) +
                              FileSize(dir.File("game/demo.pat"));
  const std::string recorder = WriteRecorder(dir);
  TCliResult result;
  {
    // A file may not grow past 16 KB: the copy of BIG.DAT fails as on a full disk.
    const TResourceLimit limit(TLimitKind::FileSize, 16 * 1024);
    // Without the limit the copy would succeed and the checks below would mean nothing, so the
    // test stops here.
    ASSERT_TRUE(limit.ok);
    result = RunCli(Play(dir, {"--dosbox", recorder, "-q", "game/demo.pat"}));
  }
  EXPECT_EQ(result.status, 2);
  const std::string start = "velkorn-cli play: cannot copy \"" + dir.File("game/BIG.DAT") + "\" to \"" +
                            dir.File("tmp/velkorn-play-");
  EXPECT_EQ(result.err.substr(0, start.size()), start) << result.err;
  // "File too large" is the system's text for a file over its size limit. The number of free bytes
  // differs from machine to machine, so the check stops before it and goes on with the words after
  // it.
  const std::string reason =
      "/BIG.DAT\": File too large (the copy needs " + std::to_string(needed) + " bytes, and ";
  EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
  EXPECT_EQ(result.err.substr(result.err.size() - 12), " were free)\n");
  EXPECT_FALSE(IsFile(dir.File("ARGS")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("tmp")));
}

// No shell is needed here, since each case ends before the recorder would be started; it only has
// to exist as a program.
TEST(VelkornCliPlay, RefusesClearlyAndTouchesNothing) {
  TTempDir dir;
  const std::string recorder = WriteRecorder(dir);
  dir.Write("data/data.pat", "%MAKEFILE a.bin 2\n%END\n");
  dir.Write("odd/odd.pat", "%MAKEFILE \"A B.EXE\" 2\n%PATCH 0 \"MZ\"\n%END\n");
  // From the copy, a folder directly in dir/tmp, ../../escape.exe leads to dir/escape.exe, the
  // path the message names.
  dir.Write("out/out.pat", "%MAKEFILE ../../escape.exe 2\n%PATCH 0 \"MZ\"\n%END\n");
  dir.Write("big/big.pat", "%END\n");
  // Growing an empty file gives it the size without writing the data: 257 MB, just above the 256
  // MB that play accepts.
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
  // The two places the name could lead to: dir/escape.exe from the copy, and the parent of dir
  // from the script's own folder dir/out.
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
  // OUTPUT.TXT is written in the copy, so --keep is needed to read it after the run. There is no
  // -q, because the note row checked at the end would be hidden.
  TCliRun run = Play(dir, {"--keep", "--dosbox", headless, "game/demo.pat"});
  run.environment.insert(run.environment.end(),
                         {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", dir.Path()}});
  const TCliResult result = RunCli(run);
  EXPECT_EQ(result.status, 0) << result.err << ReadText(dir.File("dosbox.log"));
  const std::string kept_at = "velkorn-cli play: the copy is kept in \"";
  const std::size_t at = result.err.find(kept_at);
  // The path runs from behind the opening quote, with which kept_at ends, to the next quote;
  // without a match the positions below would be meaningless.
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
