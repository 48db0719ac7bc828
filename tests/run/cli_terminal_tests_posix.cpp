// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "run/cli_process.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

// A run on a terminal with a predictable environment: no user readline
// settings, colour not switched off from outside unless a test says so.
TCliRun OnTerminal(std::vector<std::string> arguments, const std::string& directory) {
  TCliRun run;
  run.arguments = std::move(arguments);
  run.directory = directory;
  // An empty INPUTRC keeps personal key bindings from changing what the sent keys do. NO_COLOR has
  // no value, so it is removed from the environment; it must stay last, as a test overwrites
  // environment.back().
  run.environment = {{"INPUTRC", "/dev/null"}, {"TERM", "dumb"}, {"NO_COLOR", std::nullopt}};
  return run;
}

TEST(VelkornCliColour, TagsAreColouredOnATerminalUnlessSwitchedOff) {
  TTempDir dir;
  // The first line provokes the warning and the second the note; neither changes the exit status
  // of 0.
  dir.Write("s.pat", "stray\n%VERSION 1.4\n%END\n");
  // The codes for bold yellow and for reset enclose just the tag, so this also checks that the
  // message after it is plain.
  const std::string coloured_warning = "\033[1;33mwarning:\033[0m WARNING: unhandled token";
  const std::string coloured_note = "\033[1;36mnote:\033[0m NOTE: %VERSION check failed";
  {
    TPtySession session(OnTerminal({"s.pat"}, dir.Path()));
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_NE(session.Transcript().find(coloured_warning), std::string::npos) << session.Transcript();
    EXPECT_NE(session.Transcript().find(coloured_note), std::string::npos) << session.Transcript();
  }
  struct TCase {
    const char* name;
    std::vector<std::string> arguments;
    bool no_color_env;
  };
  const TCase plain_cases[] = {
      {"--no-color", {"--no-color", "s.pat"}, false},
      {"NO_COLOR", {"s.pat"}, true},
      {"--json", {"--json", "s.pat"}, false},
  };
  for (const TCase& test : plain_cases) {
    SCOPED_TRACE(test.name);
    TCliRun run = OnTerminal(test.arguments, dir.Path());
    if (test.no_color_env) run.environment.back() = {"NO_COLOR", "1"};
    TPtySession session(run);
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(session.Transcript().find('\033'), std::string::npos) << session.Transcript();
    // Without this check, a run that printed nothing at all would pass as uncoloured.
    EXPECT_NE(session.Transcript().find("WARNING: unhandled token"), std::string::npos);
  }
  // Colour follows standard output, not the terminal the program runs on.
  const TCliResult piped = RunCli({"s.pat"}, dir.Path());
  EXPECT_EQ(piped.out.find('\033'), std::string::npos);
}

// Two patches of which the second overwrites part of the first, so that the
// overlap check has something to say.
constexpr const char* OverlapScript = "%MAKEFILE out.bin 4\n%PATCH 0 1 2 3\n%PATCH 1 9\n%END\n";
constexpr const char* OverlapWarning =
    "WARNING: The patch at line 2 is partially overwritten by the patch at line 3";
constexpr const char* OverlapQuestion = "Check for patches that get overwritten by other patches? [Y/n] ";
constexpr const char* KillLine = "\x15";  // Ctrl-U: deletes the path shown
// Ctrl-D counts as the end of input only on an empty line. Where a path is already filled in, the
// tests therefore send KillLine first.
constexpr const char* EndOfInput = "\x04";

TEST(VelkornCliPrompt, SaveRequesterStartsAtTheInputPathAndEnterAcceptsIt) {
  TTempDir dir;
  dir.Write("s.pat", OverlapScript);
  TPtySession session(OnTerminal({"s.pat"}, dir.Path()));
  // Each key is sent only after its question has appeared, and a missing question ends the test
  // here with the transcript shown.
  ASSERT_TRUE(session.Expect(OverlapQuestion)) << session.Transcript();
  // Enter alone takes the capital letter of [Y/n], so the check runs and its warning must be in
  // the transcript.
  session.Send("\r");
  // The path after the prompt is text already placed in the input line, which is why Enter alone
  // can accept it.
  ASSERT_TRUE(session.Expect("Save patched file \"out.bin\" as... " + dir.File("out.bin")))
      << session.Transcript();
  session.Send("\r");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_NE(session.Transcript().find(OverlapWarning), std::string::npos) << session.Transcript();
  EXPECT_NE(session.Transcript().find("Patched file was saved to \"" + dir.File("out.bin") + "\""),
            std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("out.bin")), (std::vector<std::uint8_t>{1, 9, 3, 0}));
}

TEST(VelkornCliPrompt, NoOrTheEndOfInputAtTheOverlapQuestionSkipsTheCheck) {
  for (const std::string& keys : {std::string("n\r"), std::string(EndOfInput)}) {
    SCOPED_TRACE(keys == "n\r" ? "no" : "end of input");
    TTempDir dir;
    dir.Write("s.pat", OverlapScript);
    TPtySession session(OnTerminal({"s.pat"}, dir.Path()));
    ASSERT_TRUE(session.Expect(OverlapQuestion)) << session.Transcript();
    session.Send(keys);
    // The save prompt must still come: the end of input at the overlap question answers that
    // question and does not end the run.
    ASSERT_TRUE(session.Expect("Save patched file")) << session.Transcript();
    session.Send("\r");
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(session.Transcript().find(OverlapWarning), std::string::npos) << session.Transcript();
  }
}

TEST(VelkornCliPrompt, AnEmptiedLineOrTheEndOfInputCancels) {
  for (const std::string& keys : {std::string(KillLine) + "\r", std::string(KillLine) + EndOfInput}) {
    SCOPED_TRACE(keys == std::string(KillLine) + "\r" ? "empty line" : "end of input");
    TTempDir dir;
    dir.Write("s.pat", OverlapScript);
    // With the overlap check off, the save prompt is the first question.
    TPtySession session(OnTerminal({"--no-overlap-check", "s.pat"}, dir.Path()));
    ASSERT_TRUE(session.Expect("Save patched file \"out.bin\" as... ")) << session.Transcript();
    session.Send(keys);
    EXPECT_EQ(session.Wait(), 1);
    EXPECT_NE(session.Transcript().find("Patched file was NOT saved"), std::string::npos)
        << session.Transcript();
    EXPECT_FALSE(IsFile(dir.File("out.bin")));
  }
}

TEST(VelkornCliPrompt, ReplacingAnExistingFileNeedsAYes) {
  TTempDir dir;
  dir.Write("s.pat", OverlapScript);
  // The known content shows whether the file was touched. The first two runs must leave it as it
  // is, and only the third replaces it, so the order of the blocks matters.
  dir.Write("out.bin", "keep");
  const std::string question = "Replace existing file \"" + dir.File("out.bin") + "\"? [y/N] ";
  {
    // Enter means No, and the path is asked again: another name saves there.
    TPtySession session(OnTerminal({"--no-overlap-check", "s.pat"}, dir.Path()));
    ASSERT_TRUE(session.Expect("Save patched file \"out.bin\" as... ")) << session.Transcript();
    session.Send("\r");
    ASSERT_TRUE(session.Expect(question)) << session.Transcript();
    session.Send("\r");
    // Expect searches only after its previous match, so this has to be a second prompt and cannot
    // be satisfied by the first one.
    ASSERT_TRUE(session.Expect("Save patched file \"out.bin\" as... " + dir.File("out.bin")))
        << session.Transcript();
    // The offered path is deleted before the new name is typed. The name is relative and ends up
    // in the program's working directory, which is dir.
    session.Send(std::string(KillLine) + "other.bin\r");
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(ReadText(dir.File("out.bin")), "keep");
    EXPECT_EQ(ReadBytes(dir.File("other.bin")), (std::vector<std::uint8_t>{1, 9, 3, 0}));
  }
  {
    // The end of input at the question cancels the save, not only the answer.
    TPtySession session(OnTerminal({"--no-overlap-check", "s.pat"}, dir.Path()));
    ASSERT_TRUE(session.Expect("Save patched file \"out.bin\" as... ")) << session.Transcript();
    session.Send("\r");
    ASSERT_TRUE(session.Expect(question)) << session.Transcript();
    session.Send(EndOfInput);
    EXPECT_EQ(session.Wait(), 1);
    EXPECT_NE(session.Transcript().find("Patched file was NOT saved"), std::string::npos)
        << session.Transcript();
    EXPECT_EQ(ReadText(dir.File("out.bin")), "keep");
  }
  {
    TPtySession session(OnTerminal({"--no-overlap-check", "s.pat"}, dir.Path()));
    ASSERT_TRUE(session.Expect("Save patched file \"out.bin\" as... ")) << session.Transcript();
    session.Send("\r");
    ASSERT_TRUE(session.Expect(question)) << session.Transcript();
    session.Send("y\r");
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(ReadBytes(dir.File("out.bin")), (std::vector<std::uint8_t>{1, 9, 3, 0}));
  }
}

TEST(VelkornCliPrompt, OpenRequesterAsksForAFileTheScriptNamesButCannotFind) {
  TTempDir dir;
  dir.Write("s.pat", "%EXEFILE missing.exe -1\n%END\n");
  // This is the only name in the folder that begins with "gam", so a single Tab can complete it.
  dir.Write("game.exe", ReadBytes(std::string(VELKORN_SOURCE_DIR) + "/examples/demo/DEMO.EXE"));
  // With -o and the overlap check off, the missing input is the only thing left to ask for. The
  // expected text has \r\n because the terminal turns each newline into that pair.
  TPtySession session(OnTerminal({"--no-overlap-check", "-o", "out.exe", "s.pat"}, dir.Path()));
  // The reason stands above the prompt.
  ASSERT_TRUE(
      session.Expect("no file \"missing.exe\" in the current folder or next to the script\r\n"
                     "Open \"missing.exe\" for patching... " +
                     dir.File("missing.exe")))
      << session.Transcript();
  // Tab completes the name, with nothing after it.
  session.Send(std::string(KillLine) + "gam\t\r");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_NE(session.Transcript().find("Executable \"game.exe\" opened for patching"), std::string::npos)
      << session.Transcript();
  EXPECT_TRUE(IsFile(dir.File("out.exe")));
}

TEST(VelkornCliPrompt, DumpRequesterStartsNextToTheScript) {
  TTempDir dir;
  // The value $44 is hexadecimal for 68, the letter D, so the one-byte dump must read "D".
  dir.Write("work/s.pat", "%MAKEFILE data.bin 1\n%PATCH 0 $44\n%DUMP d.bin\n%END\n");
  TPtySession session(OnTerminal({"--no-overlap-check", "-o", "out.bin", "work/s.pat"}, dir.Path()));
  // The program runs in dir while the script lies in work, so the offered path shows that the
  // script's folder is used and not the working directory.
  ASSERT_TRUE(session.Expect("Dump d.bin as ... " + dir.File("work/d.bin"))) << session.Transcript();
  session.Send("\r");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_EQ(ReadText(dir.File("work/d.bin")), "D");
}

TEST(VelkornCliPrompt, DumpNameWrittenOnDosIsOfferedWithSlashes) {
  TTempDir dir;
  // After the C++ escapes the script holds two backslashes at each place, and the prompt shows
  // one, so the script's quoted names have escapes of their own.
  dir.Write("work/s.pat", "%MAKEFILE data.bin 1\n%PATCH 0 $44\n%DUMP \"..\\\\DUMPS\\\\MSG.BIN\"\n%END\n");
  std::filesystem::create_directories(dir.File("DUMPS"));
  TPtySession session(OnTerminal({"--no-overlap-check", "-o", "out.bin", "work/s.pat"}, dir.Path()));
  // The ".." stays in the offered path: the name is joined to the script's folder without being
  // shortened, and the message about the written dump repeats it in that form.
  ASSERT_TRUE(session.Expect("Dump \"..\\DUMPS\\MSG.BIN\" as ... " + dir.File("work/../DUMPS/MSG.BIN")))
      << session.Transcript();
  session.Send("\r");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_EQ(ReadText(dir.File("DUMPS/MSG.BIN")), "D");
  EXPECT_NE(
      session.Transcript().find("velkorn-cli: dump written to \"" + dir.File("work/../DUMPS/MSG.BIN") + "\""),
      std::string::npos)
      << session.Transcript();
}

TEST(VelkornCliPrompt, OptionsAnswerWithoutAsking) {
  TTempDir dir;
  dir.Write("s.pat", OverlapScript);
  // -o and either overlap option leave nothing to ask: the run ends on its own.
  for (const bool check : {false, true}) {
    SCOPED_TRACE(check);
    // Each pass saves under its own name, so the second finds no file from the first and the bytes
    // compared at the end come from this run.
    const std::string saved = check ? "checked.bin" : "saved.bin";
    TPtySession session(
        OnTerminal({check ? "--overlap-check" : "--no-overlap-check", "-o", saved, "s.pat"}, dir.Path()));
    // No keys are sent, so a program that asked something would sit waiting until Wait gave up and
    // returned -1.
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(session.Transcript().find("[Y/n]"), std::string::npos) << session.Transcript();
    EXPECT_EQ(session.Transcript().find(" as... "), std::string::npos) << session.Transcript();
    // The warning must appear exactly when the check was asked for, so one line covers both
    // passes.
    EXPECT_EQ(session.Transcript().find("is partially overwritten by the patch") != std::string::npos, check)
        << session.Transcript();
    EXPECT_EQ(ReadBytes(dir.File(saved)), (std::vector<std::uint8_t>{1, 9, 3, 0}));
  }
}

}  // namespace
}  // namespace velkorn::test
