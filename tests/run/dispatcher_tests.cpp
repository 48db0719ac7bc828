// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "app/entry.h"
#include "app/patcher.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

// Runs small scripts through the dispatcher and compares the collected log as one text, where a
// row reads as a number, a bar and the message. RunWithVersion drives a TPatcher directly so that
// the %VERSION gate has a release to compare with, Run goes through the RunScript helper, and the
// later tests start the whole program with RunProgram and a toolkit of their own. The member
// toolkit keeps its rows from one run to the next, so a test with several runs clears them in
// between. Requester answers and window events are queued before the run starts.
class TDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { StartUp(); }

  // Runs the script on a patcher whose identified version is preset, as if
  // %EXT had found that release.
  std::string RunWithVersion(const std::string& script, const std::string& version) {
    const std::string path = dir.Write("script.pat", script);
    // The patcher is created after this object and so destroyed before it, which keeps its whole
    // life inside the script's directory.
    TChangeDir change(dir.Path());
    TPatcher patcher(toolkit);
    patcher.exeversion = version;
    patcher.ParsePatchFile(path);
    return Dump(toolkit.rows);
  }
  std::string Run(const std::string& script) { return Dump(RunScript(dir, script, toolkit)); }

  TTempDir dir;
  TScriptedToolkit toolkit;
};

TEST_F(TDispatcherTest, UnhandledWordsAreReportedOnceUpToTheNextCommand) {
  EXPECT_EQ(Run("stray words here\nmore\n%bogus x y\n%END\nnot read\n"),
            "0|WARNING: unhandled token \"stray\" at line 1 (line is \"stray words here\")\n"
            "0|WARNING: unhandled token \"%bogus\" at line 3 (line is \"%bogus x y\")\n"
            "2|Found end command. Parsing stopped at line 4\n");
}

TEST_F(TDispatcherTest, CommandWordsIgnoreCase) {
  for (const char* end : {"%end", "%End", "%END"}) {
    SCOPED_TRACE(end);
    // Dump covers every row since the last clear, so without this the second spelling would be
    // compared with two rows.
    toolkit.rows.clear();
    EXPECT_EQ(Run(std::string(end) + "\nleft over\n"), "2|Found end command. Parsing stopped at line 1\n");
  }
  toolkit.rows.clear();
  // A command must match as a whole word: %ENDX begins with %END but does not stop the run.
  EXPECT_EQ(Run("%ENDX\n"), "0|WARNING: unhandled token \"%ENDX\" at line 1 (line is \"%ENDX\")\n");
}

// The blank line and the comment hold no token, so the search reaches the end of the script with
// an empty one, reported with the last line read. When the script ends right after ALL, no row
// appears.
TEST_F(TDispatcherTest, EmptyTokenAtTheEndOfAScriptIsUnhandled) {
  EXPECT_EQ(Run("%VERSION ALL\n\n# trailing comment\n"),
            "0|WARNING: unhandled token \"\" at line 3 (line is \"# trailing comment\")\n");
  toolkit.rows.clear();
  EXPECT_EQ(Run("%VERSION ALL"), "");
}

TEST_F(TDispatcherTest, VersionGate) {
  EXPECT_EQ(
      RunWithVersion("%VERSION 1.4\n%version all\n%VERSION cga-1.4\n%VERSION \"1.4\"\n%ABORT\n%END\n", "1.4"),
      "2|NOTE: %VERSION check succeeded at line 1 (current version is \"1.4\")\n"
      "2|NOTE: %VERSION check failed at line 3 (expected \"cga-1.4\" but current version is \"1.4\")\n"
      "2|NOTE: %VERSION check failed at line 4 (expected \"\"1.4\"\" but current version is \"1.4\")\n"
      "2|Found end command. Parsing stopped at line 6\n");
}

// With no identified release there is nothing to compare with, so even a plain number fails, and
// the lower-case %abort behind the closed gate is skipped without a row.
TEST_F(TDispatcherTest, VersionOutsideCkpatchModeFailsWithoutParentheses) {
  EXPECT_EQ(Run("%VERSION 1.4\n%abort\n"), "2|NOTE: %VERSION check failed at line 1\n");
}

TEST_F(TDispatcherTest, AbortStopsTheRun) {
  EXPECT_EQ(Run("%VERSION ALL\n%ABORT\n%END\n"),
            "2|Encountered %ABORT command at line 2 - patching aborted.\n");
}

// The name is quoted as the script spells it, and the error does not end the run: %END on the next
// line is still reached.
TEST_F(TDispatcherTest, UnknownExtension) {
  EXPECT_EQ(Run("%EXT xyz\n%END\n"),
            "1|ERROR: unhandled extension \"xyz\" in %EXT command at line 1\n"
            "2|Found end command. Parsing stopped at line 2\n");
}

TEST_F(TDispatcherTest, ProgramEntry) {
  // No argument, two arguments, or an empty one show the open requester; a
  // cancelled requester ends the program before any window exists.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}, std::vector<std::string>{""}}) {
    TScriptedToolkit fresh;
    // An empty answer stands for a cancelled requester.
    fresh.fileAnswers = {""};
    RunProgram(arguments, fresh);
    // Must be an ASSERT, since the lines below index the first dialog and would read past the end
    // of an empty list.
    ASSERT_EQ(fresh.dialogs.size(), 1u);
    EXPECT_EQ(fresh.dialogs[0].kind, "open");
    EXPECT_EQ(fresh.dialogs[0].prompt, "Open patch script file...");
    EXPECT_EQ(fresh.dialogs[0].filter, "");
    EXPECT_EQ(fresh.dialogs[0].initialPath, "");
    EXPECT_EQ(fresh.windowTitle, "");
  }
  const std::string script = dir.Write("picked.pat", "%END\n");
  TScriptedToolkit picked;
  picked.fileAnswers.push_back(script);
  RunProgram({}, picked);
  EXPECT_EQ(picked.windowTitle, "Velkorn v3.1 - Message Log");
  EXPECT_EQ(Dump(picked.rows), "2|Found end command. Parsing stopped at line 1\n");
  EXPECT_EQ(picked.statusTexts,
            (std::vector<std::string>{"Parsing patch script...", "Parsing patch script...", "Done."}));
  EXPECT_EQ(picked.focus, picked.closeButton);
}

// Run again and a dropped script: the same window, the log cleared, a fresh
// run of the script as it now is.
TEST_F(TDispatcherTest, RunAgainAndADroppedScriptRunInTheSameWindow) {
  const std::string first = dir.Write("first.pat", "%VERSION 1\n%END\n");
  const std::string dropped = dir.Write("dropped.pat", "stray\n%END\n");
  TScriptedToolkit fresh;
  // The Other event starts nothing, RunScript without a path repeats the current script, RunScript
  // with a path switches to that one, and WindowClose ends the loop.
  fresh.events = {{TEventKind::Other, 0},
                  {TEventKind::RunScript, 0},
                  {TEventKind::RunScript, 0, dropped},
                  {TEventKind::WindowClose, 0}};
  RunProgram({first}, fresh);
  EXPECT_EQ(fresh.startedScripts, (std::vector<std::string>{first, first, dropped}));
  // Three runs but two clears: the first run starts with a log that is still empty.
  EXPECT_EQ(fresh.clears, 2);
  EXPECT_EQ(fresh.windowTitle, "Velkorn v3.1 - Message Log");
  // Only the last run's rows remain; the failed %VERSION check of first.pat went with the clears.
  EXPECT_EQ(Dump(fresh.rows),
            "0|WARNING: unhandled token \"stray\" at line 1 (line is \"stray\")\n"
            "2|Found end command. Parsing stopped at line 2\n");
  EXPECT_EQ(std::count(fresh.statusTexts.begin(), fresh.statusTexts.end(), "Done."), 3);
}

TEST_F(TDispatcherTest, ScriptThatCannotBeRunIsOneErrorRow) {
  dir.Write("folder/keep", "");
  // The length is given because the literal holds a zero byte, at which the plain constructor
  // would stop.
  const std::string exe = dir.Write("GAME.EXE", std::string("MZ\x10\x00", 4));
  const std::string packed = dir.Write("ZM.BIN", std::string("ZM"));
  // The zero byte sits at offset 5 + 4000 = 4005, inside the first 4096 bytes; in late.pat it sits
  // at 5 + 4100 = 4105, just outside them.
  const std::string data = dir.Write("data.pat", "%END\n" + std::string(4000, ' ') + '\0');
  const std::string late_zero = dir.Write("late.pat", "%END\n" + std::string(4100, ' ') + '\0');
  const struct {
    std::string path;
    std::string row;
  } cases[] = {
      {dir.File("missing.pat"),
       "ERROR: cannot open patch script \"" + dir.File("missing.pat") + "\" (No such file or directory)"},
      {dir.File("folder"),
       "ERROR: cannot open patch script \"" + dir.File("folder") + "\" (it is a directory)"},
      {exe, "ERROR: \"" + exe + "\" looks like an executable or binary file, not a patch script"},
      {packed, "ERROR: \"" + packed + "\" looks like an executable or binary file, not a patch script"},
      {data, "ERROR: \"" + data + "\" looks like an executable or binary file, not a patch script"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    TScriptedToolkit fresh;
    RunProgram({test.path}, fresh);
    EXPECT_EQ(Dump(fresh.rows), "1|" + test.row + "\n");
    EXPECT_EQ(fresh.statusTexts.back(), "Done.");
  }
  // A zero byte after the first 4 KB is read as a line end, as it always was.
  TScriptedToolkit fresh;
  RunProgram({late_zero}, fresh);
  EXPECT_EQ(Dump(fresh.rows), "2|Found end command. Parsing stopped at line 1\n");
}

TEST_F(TDispatcherTest, BadInputNeverStopsTheRun) {
  std::string noise;
  // A fixed seed gives the same bytes on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps at 32 bits, and the top byte of each step is used.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(seed >> 24));
  }
  // The program refuses such files as scripts; the dispatcher must still
  // cope with whatever bytes it is given.
  RunWithVersion(noise, "");
  EXPECT_FALSE(toolkit.rows.empty());
  toolkit.rows.clear();
  // A zero byte ends a line, so these are 1000 empty lines.
  EXPECT_EQ(RunWithVersion(std::string(1000, '\0'), ""),
            "0|WARNING: unhandled token \"\" at line 1000 (line is \"\")\n");
  toolkit.rows.clear();
  // One word of 10 MiB makes a single warning row, and the line count is still right afterwards.
  Run(std::string(10 * 1024 * 1024, 'A') + "\n%END\n");
  ASSERT_EQ(toolkit.rows.size(), 2u);
  EXPECT_EQ(toolkit.rows[1].text, "Found end command. Parsing stopped at line 2");
}

}  // namespace
}  // namespace velkorn::test
