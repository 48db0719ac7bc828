/*
 * Checks that velkorn-cli colours its warning and note tags when it writes to a terminal, and that
 * no escape codes appear when colour is switched off or the output is a file. One small script
 * serves all runs: TPtySession provides the terminal and RunCli the file. OnTerminal fixes the
 * environment of the terminal runs, and each transcript is examined only after Wait has read it to
 * the end.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
  // NO_COLOR has to stay the last entry, because the test replaces environment.back() to switch
  // colour off.
  run.environment = {{"INPUTRC", "/dev/null"}, {"TERM", "dumb"}, {"NO_COLOR", std::nullopt}};
  return run;
}

TEST(VelkornCliColour, TagsAreColouredOnATerminalUnlessSwitchedOff) {
  TTempDir dir;
  dir.Write("s.pat", "stray\n%VERSION 1.4\n%END\n");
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
    // The search is for the bare escape character, so a code of any kind fails the test.
    EXPECT_EQ(session.Transcript().find('\033'), std::string::npos) << session.Transcript();
    EXPECT_NE(session.Transcript().find("WARNING: unhandled token"), std::string::npos);
  }
  // Colour follows standard output, not the terminal the program runs on.
  const TCliResult piped = RunCli({"s.pat"}, dir.Path());
  EXPECT_EQ(piped.out.find('\033'), std::string::npos);
}

}  // namespace
}  // namespace velkorn::test
