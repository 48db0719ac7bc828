// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/entry.h"
#include "run/cli_process.h"
#include "run/game_run_fixture.h"
#include "support/mod_folder.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

// Every open requester the core raises says why it comes up; the rows stay
// as they were.
TEST(RequesterReason, SaysWhyTheFileWasNotTaken) {
  StartUp();
  // Each case makes an open requester come up for a different cause. The two candidates have the
  // same image size and both fit the name pattern, so neither can be preferred; the unknown
  // release fits the pattern by name, but its size of 12345 matches no catalogue entry.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    std::string script;
    std::string reason;  // "DIR/" stands for the folder of the script
  } cases[] = {
      {"wrong size",
       {{"DATA.BIN", std::vector<std::uint8_t>(16)}},
       "%FILE DATA.BIN 17\n%END\n",
       "\"DATA.BIN\" has 16 bytes, the script expects 17"},
      {"missing",
       {},
       "%FILE MISSING.BIN 17\n%END\n",
       "no file \"MISSING.BIN\" in the current folder or next to the script"},
      {"two candidates",
       {{"KEEN4E.EXE", ExecutableOfImageSize(251712)}, {"KEEN4X.EXE", ExecutableOfImageSize(251712)}},
       "%EXT CK4\n%END\n",
       "2 files fit \"KEEN4*.EXE\"; choose one"},
      {"unknown release",
       {{"KEEN4E.EXE", ExecutableOfImageSize(12345)}},
       "%EXT CK4\n%END\n",
       "\"DIR/KEEN4E.EXE\" has a load image of 12345 bytes, which is no release of CK4 in the catalogue"},
      {"not an executable",
       {{"GAME.EXE", std::vector<std::uint8_t>(40, 'x')}},
       "%EXEFILE GAME.EXE -1\n%END\n",
       "\"GAME.EXE\" is not a DOS executable"},
      {"source to copy in",
       {},
       "%MAKEFILE a.bin 4\n%PATCHFILE 0 GONE.BIN\n%END\n",
       "no file \"GONE.BIN\" in the current folder or next to the script"},
  };
  // Folder and toolkit are new for each case, so a file left by one case cannot satisfy the search
  // of the next.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    TTempDir dir;
    for (const auto& [name, bytes] : test.files) dir.Write(name, bytes);
    TScriptedToolkit toolkit;
    toolkit.fileAnswers.push_back("");
    // %MAKEFILE opens a file before the requester for GONE.BIN comes up, so this run goes on to
    // the confirmation and the save and needs an answer for each.
    if (test.script.find("%MAKEFILE") != std::string::npos) {
      toolkit.confirmAnswers.push_back(false);
      toolkit.fileAnswers.push_back("");
    }
    RunScript(dir, test.script, toolkit);
    // Ends the test if no dialog came up, since front() below needs one.
    ASSERT_FALSE(toolkit.dialogs.empty());
    std::string reason = test.reason;
    // Replaces only the three letters and keeps the slash, so "DIR/KEEN4E.EXE" becomes the
    // folder's path followed by "/KEEN4E.EXE".
    if (const std::size_t at = reason.find("DIR/"); at != std::string::npos)
      reason.replace(at, 3, dir.Path());
    // Only the first dialog is compared; the %MAKEFILE case raises more of them later.
    EXPECT_EQ(toolkit.dialogs.front().reason, reason);
  }
}

// Without a terminal the cancelled requester's reason goes to standard
// error; a %VERSION that no release has gets advice there too, even with -q,
// and fails check --strict.
TEST(RequesterReason, ConsoleTellsReasonsAndVersionSlipsOnStandardError) {
  TTempDir dir;
  dir.Write("DATA.BIN", std::vector<std::uint8_t>(16));
  const std::string data = dir.Write("data.pat", "%FILE DATA.BIN 17\n%END\n");
  const TCliResult cancelled = RunCli({"-q", data}, dir.Path());
  // The error row still reaches standard output despite -q, while the reason is kept apart on
  // standard error.
  EXPECT_EQ(cancelled.out, "error: User aborted Open \"DATA.BIN\" dialog\n");
  EXPECT_EQ(
      cancelled.err,
      "velkorn-cli: \"DATA.BIN\" has 16 bytes, the script expects 17; the requester counts as cancelled (use "
      "--open PATH)\n");

  // The image size is that of release 1.13, so %EXT KDR can identify the file without asking.
  dir.Write("KDREAMS.EXE", ExecutableOfImageSize(static_cast<std::size_t>(Kdr113.imageBytes)));
  const std::string slip = dir.Write("slip.pat", "%EXT KDR\n%version 1.4\n%PATCH 0 1\n%VERSION 1.13\n%END\n");
  const std::string advice =
      "velkorn-cli: %VERSION \"1.4\" at line 2 names no release of KDR (its releases: 1.13, 1.05)\n";
  const TCliResult quiet = RunCli({"-q", "-o", "out/", slip}, dir.Path());
  EXPECT_EQ(quiet.status, 0);
  // With no error to report, -q leaves standard output empty, so the advice is the only output of
  // the run.
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, advice);
  EXPECT_EQ(RunCli({"check", slip}, dir.Path()).status, 0);
  // The same script passes a plain check with status 0; --strict changes the status to 1 but not
  // the text of the advice.
  const TCliResult strict = RunCli({"check", "--strict", slip}, dir.Path());
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.err, advice);
}

}  // namespace
}  // namespace velkorn::test
