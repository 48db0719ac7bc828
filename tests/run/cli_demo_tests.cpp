// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "run/cli_process.h"
#include "support/host_shell.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

const std::string SourceDir = VELKORN_SOURCE_DIR;
const std::string PatchedMessage = "Hello from Velkorn: this message was PATCHED.\r\n";

bool Installed(const char* program) {
  return RunShell("command -v " + std::string(program) + " >/dev/null 2>&1") == 0;
}

struct TDosRun {
  int status = -1;
  std::string output;
};

// The program's standard output as DOSBox ran it, without a display.
TDosRun RunInDosbox(const std::string& program) {
  TDosRun run;
  run.status = RunShell(SourceDir + "/tools/run_in_dosbox.sh '" + program + "' 2>&1", &run.output);
  return run;
}

int HeaderWord(const std::vector<std::uint8_t>& file, std::size_t offset) {
  return offset + 1 < file.size() ? file[offset] | file[offset + 1] << 8 : -1;
}

constexpr std::size_t InitialSsOffset = 0x0E;
constexpr std::size_t InitialCsOffset = 0x16;

// The session of the README: velkorn-cli saves the patched demo, DOSBox runs
// it. The same script without %NEWPARAS shows that the message is patched
// both where the program had it and after the paragraphs moved it.
TEST(VelkornDemo, PatchedProgramPrintsTheNewMessageInDosbox) {
  TTempDir dir;
  std::filesystem::create_directories(dir.File("moved"));
  std::filesystem::create_directories(dir.File("unmoved/out"));
  // Run from a folder of its own: a DEMO.EXE in the working folder would be
  // found before the one next to the script.
  const TCliResult moved =
      RunCli({"-o", dir.File("moved"), SourceDir + "/examples/demo/demo.pat"}, dir.Path());
  EXPECT_EQ(moved.status, 0) << moved.out << moved.err;
  for (const char* row : {"warning: WARNING: size of file \"DEMO.EXE\" is ignored (size is 96 bytes)\n",
                          "\\examples\\demo\\DEMO.EXE\" opened for patching\n",
                          "warning: Binary reports issue(s) for script line 22:\n",
                          "    WARNING: Trying to patch offset $45 (=69) to value $50 (=80 ='P'). Offset has "
                          "already been patched "
                          "to $70 (=112 ='p') before\n",
                          "note: Patched file was saved to \""}) {
    EXPECT_NE(moved.out.find(row), std::string::npos) << row << "\nin\n" << moved.out;
  }
  EXPECT_NE(moved.out.find("overwritten by the patch at line 22"), std::string::npos) << moved.out;

  const std::string demo = ReadText(SourceDir + "/examples/demo/demo.pat");
  dir.Write("unmoved/demo.pat", demo.substr(0, demo.find("%NEWPARAS")) + "%END\n");
  dir.Write("unmoved/DEMO.EXE", ReadBytes(SourceDir + "/examples/demo/DEMO.EXE"));
  const TCliResult unmoved = RunCli({"-o", dir.File("unmoved/out"), dir.File("unmoved/demo.pat")});
  EXPECT_EQ(unmoved.status, 0) << unmoved.out << unmoved.err;

  // %NEWPARAS 2 moved code and stack up by two paragraphs.
  const std::vector<std::uint8_t> moved_exe = ReadBytes(dir.File("moved/DEMO.EXE"));
  const std::vector<std::uint8_t> unmoved_exe = ReadBytes(dir.File("unmoved/out/DEMO.EXE"));
  EXPECT_EQ(HeaderWord(moved_exe, InitialCsOffset), 2);
  EXPECT_EQ(HeaderWord(moved_exe, InitialSsOffset), 8);
  EXPECT_EQ(HeaderWord(unmoved_exe, InitialCsOffset), 0);

  if (!HasHostShell()) GTEST_SKIP() << NoHostShellReason();
  if (!Installed("dosbox"))
    GTEST_SKIP() << "dosbox is not installed (make deps installs it): the programs were not run";
  const TDosRun original = RunInDosbox(SourceDir + "/examples/demo/DEMO.EXE");
  EXPECT_EQ(original.status, 0);
  EXPECT_EQ(original.output, "Hello from the Velkorn demo program.\r\n");
  for (const std::string& program : {dir.File("unmoved/out/DEMO.EXE"), dir.File("moved/DEMO.EXE")}) {
    SCOPED_TRACE(program);
    const TDosRun patched = RunInDosbox(program);
    EXPECT_EQ(patched.status, 0);
    EXPECT_EQ(patched.output, PatchedMessage);
  }
}

TEST(VelkornDemo, CommittedProgramIsWhatItsGeneratorMakes) {
  if (!HasHostShell()) GTEST_SKIP() << NoHostShellReason();
  if (!Installed("python3")) GTEST_SKIP() << "python3 is not installed: tools/gen_demo.py was not checked";
  EXPECT_EQ(RunShell("python3 '" + SourceDir + "/tools/gen_demo.py' --check"), 0);
}

}  // namespace
}  // namespace velkorn::test
