// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "run/cli_process.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

TEST(VelkornCliJson, PrintsTheRowsOfTheRunExactly) {
  TTempDir dir;
  // Latin-1 bytes, a tab and a quote in row texts must come out as JSON.
  const std::string script = "caf\xE9 \"x\tq\"\n%VERSION 1.4\n%END\n";
  const std::string path = dir.Write("s.pat", script);
  const std::string output = RunCli({"--json", path}).out;
  EXPECT_EQ(
      output,
      "{\"severity\": 0, \"text\": \"WARNING: unhandled token \\\"caf\xC3\xA9\\\" at line 1 (line is "
      "\\\"caf\xC3\xA9 \\\"x\\tq\\\"\\\")\", \"line\": 1, \"file\": null}\n"
      "{\"severity\": 2, \"text\": \"NOTE: %VERSION check failed at line 2\", \"line\": 2, \"file\": null}\n"
      "{\"severity\": 2, \"text\": \"Found end command. Parsing stopped at line 3\", \"line\": 3, \"file\": "
      "null}\n");

  // The same rows as the desktop program's run of that script.
  TScriptedToolkit toolkit;
  const std::vector<TRow> rows = RunScript(dir, script, toolkit);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (TRow{"NOTE: %VERSION check failed at line 2", 2}));
}

// A row is placed at the line its text names: %PATCHFILE reads one token
// ahead for its optional numbers, which can be the next command lines
// further down, and the overlap check runs when the file ends.
TEST(VelkornCliJson, RowsOfPatchfileAndOverlapsCarryTheLineTheyName) {
  TTempDir dir;
  dir.Write("src.bin", "x");
  dir.Write("s.pat",
            "%MAKEFILE a.bin 8\n"
            "%PATCH 6\n"
            "  $41 $42\n"
            "%PATCHFILE 0 src.bin\n"
            "\n"
            "# the next command is further down\n"
            "%PATCHFILE 2 src.bin 0 6\n"
            "\n"
            "%PATCHFILE 4 missing.bin\n"
            "%PATCH 0 1 2 3 4 5 6 7\n"
            "%END\n");
  const auto row = [](int severity, const std::string& text, int line) {
    return "{\"severity\": " + std::to_string(severity) + ", \"text\": \"" + text +
           "\", \"line\": " + std::to_string(line) + ", \"file\": \"a.bin\"}\n";
  };
  const std::string already = "WARNING: Trying to patch offset ";
  EXPECT_EQ(
      RunCli({"--json", "--overlap-check", "s.pat"}, dir.Path()).out,
      row(2, "Processing %PATCHFILE command with URL \\\"src.bin\\\"", 4) +
          row(2, "Processing %PATCHFILE command with URL \\\"src.bin\\\"", 7) +
          row(0, "WARNING: src.bin is 5 byte(s) too short!", 7) +
          row(1, "ERROR: user aborted %PATCHFILE missing.bin instruction at line 9", 9) +
          row(0, "Binary reports issue(s) for script line 10:", 10) +
          row(3, already + "$0 (=0) to value 1. Offset has already been patched to $78 (=120 ='x') before",
              10) +
          row(3, already + "$2 (=2) to value 3. Offset has already been patched to $78 (=120 ='x') before",
              10) +
          row(3, already + "$6 (=6) to value 7. Offset has already been patched to $41 (=65 ='A') before",
              10) +
          row(2, "Found end command. Parsing stopped at line 11.", 11) +
          row(2, "11 Byte(s) accessed, 11 Byte(s) modified in \\\"a.bin\\\". (mod ratio >= 137.50%)", 11) +
          row(0, "WARNING: The patch at lines 2 to 3 is partially overwritten by the patch at line 10", 2) +
          row(0, "WARNING: The patch at line 4 is COMPLETELY overwritten by the patch at line 10", 4) +
          row(0, "WARNING: The patch at line 7 is COMPLETELY overwritten by the patch at line 10", 7) +
          row(1, "Patched file was NOT saved", 11));
}

}  // namespace
}  // namespace velkorn::test
