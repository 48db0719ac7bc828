// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/cli_process.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

// A script whose rows are one warning, one note and nothing else.
constexpr const char* CleanScript = "stray\n%VERSION 1.4\n%END\n";
// A script with an error row: an extension the catalogue does not know.
constexpr const char* ErrorScript = "%EXT XYZ\n%END\n";

// Status 0 goes with a run whose rows hold no error, 1 with a run that reports an error row, and 2
// with arguments or a script path that velkorn-cli cannot use. Each case runs the program once and
// checks the status together with what reaches standard error.
TEST(VelkornCliExit, StatusTellsCleanRunsErrorRowsAndUsageErrorsApart) {
  TTempDir dir;
  const std::string clean = dir.Write("clean.pat", CleanScript);
  const std::string error = dir.Write("error.pat", ErrorScript);
  // Write is called for its folder: the last case passes sub itself as the script.
  dir.Write("sub/keep", "");
  struct TCase {
    std::vector<std::string> arguments;
    int status;
    const char* stderr_part;  // "" = standard error stays empty
  };
  // clean.pat gives a warning row and still ends with 0, so warnings do not count as errors. Two
  // scripts at once give 2 although error.pat alone gives 1: the arguments are judged before a
  // script is run.
  const TCase cases[] = {
      {{clean}, 0, ""},
      {{"--json", clean}, 0, ""},
      {{clean, "--quiet"}, 0, ""},  // options may follow the script
      {{error}, 1, ""},
      {{"-q", error}, 1, ""},  // quiet hides nothing that decides the status
      {{}, 2, "expected one patch script"},
      {{clean, error}, 2, "expected one patch script"},
      {{""}, 2, "expected one patch script"},
      {{"--frobnicate", clean}, 2, "unknown option '--frobnicate'"},
      {{"-x", clean}, 2, "unknown option '-x'"},
      {{clean, "-o"}, 2, "option '-o' needs a value"},
      {{"--dump-dir", "", clean}, 2, "option '--dump-dir' needs a value, not an empty one"},
      {{"--dump-dir", dir.File("none"), clean}, 2, "is not a directory"},
      {{dir.File("missing.pat")}, 2, "cannot read patch script"},
      {{dir.File("sub")}, 2, "it is a directory"},
  };
  for (const TCase& test : cases) {
    std::string trace;
    for (const std::string& argument : test.arguments) trace += " [" + argument + "]";
    SCOPED_TRACE(trace);
    const TCliResult result = RunCli(test.arguments);
    EXPECT_EQ(result.status, test.status);
    // find with an empty string succeeds at position 0 of any text, so a case that expects silence
    // needs the exact comparison.
    if (*test.stderr_part == '\0') {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_NE(result.err.find(test.stderr_part), std::string::npos) << result.err;
      // The cases with a message are the ones with status 2, and they must not mix rows into
      // standard output.
      EXPECT_EQ(result.out, "");
    }
  }
}

TEST(VelkornCliExit, DoubleDashEndsTheOptions) {
  TTempDir dir;
  // The script is itself named -q and is passed without a folder, so only the "--" keeps it from
  // being read as the quiet option. Taken as an option it would leave no script and give status 2.
  // The note looked for below also shows that quiet stayed off, since quiet hides notes.
  dir.Write("-q", CleanScript);
  const TCliResult result = RunCli({"--", "-q"}, dir.Path());
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("note: NOTE: %VERSION check failed at line 2"), std::string::npos) << result.out;
}

TEST(VelkornCliHelp, HelpAndVersionPrintAndSucceed) {
  const TCliResult version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version text is compared whole, while the help text below is only searched for the parts
  // that must be there, so its wording can change around them.
  EXPECT_EQ(version.out,
            "Velkorn v3.1\n"
            "Copyright (C) 2026 the Velkorn developers\n"
            "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");

  const TCliResult help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* part :
       {"Usage: velkorn-cli [options] SCRIPT", "velkorn-cli unlzexe", "velkorn-cli identify",
        "velkorn-cli catalogue", "--dump-dir DIR", "--quiet", "--no-color", "NO_COLOR", "--overwrite",
        "--open PATH", "--no-overlap-check", "--json", "Exit status:", "a script that cannot be read"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
}

TEST(VelkornCliRows, PlainRowsCarryTheirSeverityTagAndQuietKeepsWarningsAndErrors) {
  TTempDir dir;
  // A quoted extension keeps its escaped line feed, so its error row has two
  // lines; patching a byte twice gives a file message under its header row.
  const std::string script = dir.Write(
      "s.pat", "stray\n%VERSION 1.4\n%EXT \"A\\nB\"\n%MAKEFILE o.bin 1\n%PATCH 0 1\n%PATCH 0 2\n%END\n");
  // The second line of the error row is indented by seven spaces, the width of "error: ", and a
  // file message by four under its header. The byte at offset 0 is patched twice and counted
  // twice, so a file of 1 byte has 2 modified and the ratio is 2 / 1 = 200%.
  const TCliResult plain = RunCli({"--no-overlap-check", script});
  EXPECT_EQ(
      plain.out,
      "warning: WARNING: unhandled token \"stray\" at line 1 (line is \"stray\")\n"
      "note: NOTE: %VERSION check failed at line 2\n"
      "error: ERROR: unhandled extension \"\"A\n"
      "       B\"\" in %EXT command at line 3\n"
      "warning: Binary reports issue(s) for script line 6:\n"
      "    WARNING: Trying to patch offset $0 (=0) to value 2. Offset has already been patched to 1 before\n"
      "note: Found end command. Parsing stopped at line 7.\n"
      "note: 2 Byte(s) accessed, 2 Byte(s) modified in \"o.bin\". (mod ratio >= 200.00%)\n"
      "error: Patched file was NOT saved\n");

  // The three note rows are gone; the file message stays with its warning header.
  const TCliResult quiet = RunCli({"--no-overlap-check", "-q", script});
  EXPECT_EQ(
      quiet.out,
      "warning: WARNING: unhandled token \"stray\" at line 1 (line is \"stray\")\n"
      "error: ERROR: unhandled extension \"\"A\n"
      "       B\"\" in %EXT command at line 3\n"
      "warning: Binary reports issue(s) for script line 6:\n"
      "    WARNING: Trying to patch offset $0 (=0) to value 2. Offset has already been patched to 1 before\n"
      "error: Patched file was NOT saved\n");

  // In JSON each row keeps to one line, with the line feed written as \n. Severity 0 is a warning,
  // 1 an error and 3 the file message, which is an object of its own here.
  const TCliResult quiet_json = RunCli({"--no-overlap-check", "--quiet", "--json", script});
  EXPECT_EQ(
      quiet_json.out,
      "{\"severity\": 0, \"text\": \"WARNING: unhandled token \\\"stray\\\" at line 1 (line is "
      "\\\"stray\\\")\", \"line\": 1, \"file\": null}\n"
      "{\"severity\": 1, \"text\": \"ERROR: unhandled extension \\\"\\\"A\\nB\\\"\\\" in %EXT command at "
      "line 3\", \"line\": 3, \"file\": null}\n"
      "{\"severity\": 0, \"text\": \"Binary reports issue(s) for script line 6:\", \"line\": 6, \"file\": "
      "\"o.bin\"}\n"
      "{\"severity\": 3, \"text\": \"WARNING: Trying to patch offset $0 (=0) to value 2. Offset has already "
      "been "
      "patched to 1 before\", \"line\": 6, \"file\": \"o.bin\"}\n"
      "{\"severity\": 1, \"text\": \"Patched file was NOT saved\", \"line\": 7, \"file\": \"o.bin\"}\n");
}

TEST(VelkornCliRows, PlainRowsShowLatin1AsCharactersAndControlBytesAsCarets) {
  TTempDir dir;
  // An escape sequence that would clear the screen, in a Latin-1 script.
  const std::string script = dir.Write("s.pat", "caf\xE9\x1B[2J x\n%END\n");
  // The byte E9 becomes C3 A9, the same letter in UTF-8. The byte 1B becomes ^ and the character
  // 64 places higher: 1B + 40 = 5B, which is "[".
  const TCliResult plain = RunCli({script});
  EXPECT_EQ(plain.out,
            "warning: WARNING: unhandled token \"caf\xC3\xA9\" at line 1 (line is \"caf\xC3\xA9^[[2J x\")\n"
            "note: Found end command. Parsing stopped at line 2\n");
}

}  // namespace
}  // namespace velkorn::test
