// SPDX-License-Identifier: GPL-3.0-or-later
// play with what only POSIX systems have here: symbolic links any user can
// make, and signals.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "run/cli_play_fixture.h"
#include "run/cli_process.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

namespace fs = std::filesystem;

const std::string SourceDir = VELKORN_SOURCE_DIR;

// Compares whole folder contents at once: the set makes the result independent of the order in
// which the directory is read. Only the last part of each path is kept and subfolders are not
// entered. A missing folder throws, which fails the test.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Makes a shell script that takes the place of DOSBox. The execute bits are needed because the
// script is started directly, as a program, and the returned path is what the tests hand to
// --dosbox.
std::string WriteEmulator(const TTempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.Write(name, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

// A game folder made of links to an installation, beside a link to shared
// music: the copy holds the files they name, nothing is made where they
// point, a dangling link and a linked folder are left out with a line that
// names them, and a loop of links stops play before anything is copied.
TEST(VelkornCliPlay, LinkedFilesAreCopiedAsTheFilesTheyNameInsideTheCopy) {
  TTempDir dir;
  // Without the recursive option, fs::copy takes the files directly in the folder and leaves out
  // what lies in subfolders.
  fs::copy(SourceDir + "/examples/demo", dir.File("install"));
  dir.Write("shared/MUSIC.DAT", std::string("music"));
  fs::create_directories(dir.File("game"));
  fs::create_symlink(dir.File("install/DEMO.EXE"), dir.File("game/DEMO.EXE"));
  // A relative target is resolved from the folder that holds the link, so "../install" starts at
  // game. The link to DEMO.EXE above is absolute, so both kinds are covered.
  fs::create_symlink("../install/demo.pat", dir.File("game/demo.pat"));
  fs::create_symlink("../shared/MUSIC.DAT", dir.File("game/MUSIC.DAT"));
  // Making a link does not check its target, and GONE.DAT is never written, so this one dangles.
  fs::create_symlink("../shared/GONE.DAT", dir.File("game/GONE.DAT"));
  fs::create_directory_symlink("../shared", dir.File("game/SHARED"));
  const std::vector<std::uint8_t> original = ReadBytes(dir.File("install/DEMO.EXE"));
  const std::string recorder = WriteRecorder(dir);

  const TCliResult result = RunCli(Play(dir, {"--dosbox", recorder, "-q", "game/demo.pat"}));
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.err, "velkorn-cli play: not copying \"" + dir.File("game/SHARED") +
                            "\": a linked folder\n"
                            "velkorn-cli play: skipping \"" +
                            dir.File("game/GONE.DAT") +
                            "\": a symbolic link to \"../shared/GONE.DAT\", which does not exist\n"
                            "velkorn-cli play: starting \"" +
                            recorder + "\" on \"DEMO.EXE\"\n");
  // SHARED and GONE.DAT are missing here, while the three links that lead to a file have become
  // entries of the copy.
  EXPECT_EQ(Entries(dir.File("MOUNTED")), (std::set<std::string>{"DEMO.EXE", "MUSIC.DAT", "demo.pat"}));
  EXPECT_EQ(ReadText(dir.File("MOUNTED/MUSIC.DAT")), "music");
  // The copy must differ, since the patch was applied to it, while the installed file below must
  // not: a write through the link would have changed that one instead.
  EXPECT_NE(ReadBytes(dir.File("MOUNTED/DEMO.EXE")), original);
  EXPECT_EQ(ReadBytes(dir.File("install/DEMO.EXE")), original);
  // A write through the dangling link would have created GONE.DAT in this folder.
  EXPECT_EQ(Entries(dir.File("shared")), (std::set<std::string>{"MUSIC.DAT"}));
  EXPECT_EQ(Entries(dir.File("install")), (std::set<std::string>{"DEMO.EXE", "demo.pat"}));
  EXPECT_TRUE(fs::is_empty(dir.File("tmp")));

  // ARGS is left over from the first run. It has to go so that its absence after the second run
  // proves that the emulator was not started again.
  fs::remove(dir.File("ARGS"));
  // The link names itself, which is the shortest loop possible.
  fs::create_symlink("LOOP.DAT", dir.File("game/LOOP.DAT"));
  const TCliResult loop = RunCli(Play(dir, {"--dosbox", recorder, "-q", "game/demo.pat"}));
  EXPECT_EQ(loop.status, 2);
  EXPECT_EQ(loop.err, "velkorn-cli play: cannot copy \"" + dir.File("game/LOOP.DAT") +
                          "\": its symbolic links form a loop\n");
  EXPECT_FALSE(PathExists(dir.File("ARGS")));
  EXPECT_TRUE(fs::is_empty(dir.File("tmp")));
}

// Ctrl-C at the terminal reaches the whole process group; a signal can also
// come to velkorn-cli alone. Either way DOSBox is stopped (never left
// running), the copy goes unless --keep, and the status is 130.
TEST(VelkornCliPlay, InterruptStopsDosboxAndRemovesTheCopy) {
  // The field group selects whether the signal goes to the process group or to one process.
  // SIGTERM is expected to give 130 as well, not the 143 (128 + 15) a shell would report for it.
  const struct {
    const char* name;
    int signal;
    bool group;
    bool keep;
  } cases[] = {
      {"SIGINT to the process group", SIGINT, true, false},
      {"SIGINT to velkorn-cli alone", SIGINT, false, false},
      {"SIGTERM to velkorn-cli alone, --keep", SIGTERM, false, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    TTempDir dir;
    fs::copy(SourceDir + "/examples/demo", dir.File("game"));
    // The process number is written under another name and then renamed, so PID is complete as
    // soon as it exists. The exec lets sleep take over the shell's process, so the number recorded
    // from $$ stays right.
    const std::string emulator = WriteEmulator(
        dir, "sleeper.sh",
        "echo $$ > \"$RECORD_DIR/PID.new\"\nmv \"$RECORD_DIR/PID.new\" \"$RECORD_DIR/PID\"\nexec sleep 60\n");
    std::vector<std::string> arguments = {"--dosbox", emulator, "-q", "game/demo.pat"};
    if (test.keep) arguments.insert(arguments.begin(), "--keep");
    TCliChild child(Play(dir, arguments));
    // The signal may only be sent once the emulator is running, which PID shows. The loop looks
    // every 10 ms and gives up after 20 s.
    for (int waited_ms = 0; !IsFile(dir.File("PID")) && waited_ms < 20000; waited_ms += 10) ::usleep(10000);
    ASSERT_TRUE(IsFile(dir.File("PID")));
    const pid_t emulator_pid = std::stoi(ReadText(dir.File("PID")));
    ::kill(test.group ? -child.Pid() : child.Pid(), test.signal);
    const TCliResult result = child.Wait();

    EXPECT_EQ(result.status, 130);
    // With --keep another line follows, so at first only the beginning is compared; the run
    // without --keep compares the whole text further down.
    const std::string said = "velkorn-cli play: starting \"" + emulator +
                             "\" on \"DEMO.EXE\"\n"
                             "velkorn-cli play: interrupted\n";
    EXPECT_EQ(result.err.substr(0, said.size()), said);
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means it is gone;
    // a process that has ended but was not yet waited for would still count as existing.
    const bool gone = ::kill(emulator_pid, 0) != 0 && errno == ESRCH;
    EXPECT_TRUE(gone);
    if (!gone) ::kill(emulator_pid, SIGKILL);
    if (test.keep) {
      const std::string kept = "velkorn-cli play: the copy is kept in \"" + dir.File("tmp/velkorn-play-");
      EXPECT_EQ(result.err.substr(said.size(), kept.size()), kept);
      // This has to be an ASSERT, because the next line dereferences the first entry of the same
      // folder.
      ASSERT_EQ(Entries(dir.File("tmp")).size(), 1u);
      EXPECT_TRUE(IsFile(dir.File("tmp/" + *Entries(dir.File("tmp")).begin() + "/DEMO.EXE")));
    } else {
      EXPECT_EQ(result.err, said);
      EXPECT_TRUE(fs::is_empty(dir.File("tmp")));
    }
  }
}

// The script sends signal 9 to its own process, as $$ is the number of the shell that runs it.
// Play must then report status 1, not the 130 of an interrupted run, and still remove the copy.
TEST(VelkornCliPlay, DosboxEndedByASignalIsReportedSo) {
  TTempDir dir;
  fs::copy(SourceDir + "/examples/demo", dir.File("game"));
  const std::string emulator = WriteEmulator(dir, "crash.sh", "kill -KILL $$\n");
  const TCliResult result = RunCli(Play(dir, {"--dosbox", emulator, "-q", "game/demo.pat"}));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "velkorn-cli play: starting \"" + emulator +
                            "\" on \"DEMO.EXE\"\n"
                            "velkorn-cli play: DOSBox ended by signal 9 (Killed)\n");
  EXPECT_TRUE(fs::is_empty(dir.File("tmp")));
}

}  // namespace
}  // namespace velkorn::test
