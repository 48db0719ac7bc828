// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run/cli_process.h"
#include "run/game_run_fixture.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

// Runs the program's check subcommand in temporary folders and compares its exit status, its rows
// and what is left on disk with what a test expects. Where several command lines share their
// scripts, a table of cases is walked, and each case puts its arguments in the trace so that a
// failure names its command line. Entries takes a picture of a folder, to show that a check adds
// nothing to it. Rows are compared as exact text, so a changed wording, order or severity fails
// here.
const std::string SourceDir = VELKORN_SOURCE_DIR;

// Walks subfolders too and counts a folder as an entry, so even an empty output folder would show.
// Only names are compared, not contents. The set makes the result independent of the order in
// which the iterator delivers entries, which is unspecified.
std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    // Names relative to the folder can be compared with plain ones such as "demo.pat", wherever
    // the temporary folder lies.
    names.insert(std::filesystem::relative(entry.path(), directory).string());
  }
  return names;
}

// The arguments of a run, for the trace of a failing case.
std::string Arguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += " [" + argument + "]";
  return text;
}

// Status 0 allows warning rows, 1 means an error row or, under --strict, a warning row, and 2
// means the arguments or the input were refused. The stray line in warned.pat shows the
// difference: 0 alone, 1 with --strict, which may also follow the script's name.
TEST(VelkornCliCheck, StatusCountsErrorRowsButNotTheSavesItDeclines) {
  TTempDir dir;
  // Asks for two files, the saved a.bin and the dump d.bin; either one would show up as a new
  // entry if the check wrote it.
  const std::string clean = dir.Write("clean.pat", "%MAKEFILE a.bin 2\n%PATCH 0 1 2\n%DUMP d.bin\n%END\n");
  const std::string warned = dir.Write("warned.pat", "%MAKEFILE a.bin 2\nstray\n%END\n");
  const std::string failed = dir.Write("failed.pat", "%EXT XYZ\n%END\n");
  // The length is given because the text ends in a zero byte: built from the bare literal, the
  // string would stop after three characters.
  const std::string exe = dir.Write("GAME.EXE", std::string("MZ\x60\x00", 4));
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{"check", clean}, 0},  {{"check", "--strict", clean}, 0},
      {{"check", warned}, 0}, {{"check", warned, "--strict"}, 1},
      {{"check", failed}, 1}, {{"check", "-q", "--json", failed}, 1},
      {{"check"}, 2},         {{"check", "-o", dir.File("out"), clean}, 2},
      {{"check", exe}, 2},
  };
  // Taken once, after the inputs are written; each case must leave exactly these names, so a file
  // left by one case would fail the later ones as well.
  const std::set<std::string> before = Entries(dir.Path());
  for (const auto& test : cases) {
    SCOPED_TRACE(Arguments(test.arguments));
    const TCliResult result = RunCli(test.arguments, dir.Path());
    EXPECT_EQ(result.status, test.status) << result.out << result.err;
    EXPECT_EQ(Entries(dir.Path()), before);  // nothing written, nothing created
  }
  EXPECT_EQ(
      RunCli({"check", exe}).err,
      "velkorn-cli check: \"" + exe + "\" looks like an executable or binary file, not a patch script\n");
  EXPECT_EQ(RunCli({"check", "-o", "x", clean}).err,
            "velkorn-cli check: unknown option '-o'\nTry 'velkorn-cli check --help' for more information.\n");
}

// The rows are those of a run: the save is declined, and said so, and the
// overlap check runs without a question.
TEST(VelkornCliCheck, OnTheDemoPrintsTheRowsOfARunAndWritesNothing) {
  // Works on a copy, so that a check which did write something would not touch the source tree.
  TTempDir dir;
  std::filesystem::copy(SourceDir + "/examples/demo", dir.File("demo"));
  const TCliResult result = RunCli({"check", "demo.pat"}, dir.File("demo"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Seven rows for $45 to $4B, in which "patched" becomes "PATCHED": each capital is $20 below its
  // small letter, as in $70 'p' to $50 'P'.
  std::string overwritten;
  for (const char* letters[] =
           {"$45 (=69) to value $50 (=80 ='P'). Offset has already been patched to $70 (=112 ='p')",
            "$46 (=70) to value $41 (=65 ='A'). Offset has already been patched to $61 (=97 ='a')",
            "$47 (=71) to value $54 (=84 ='T'). Offset has already been patched to $74 (=116 ='t')",
            "$48 (=72) to value $43 (=67 ='C'). Offset has already been patched to $63 (=99 ='c')",
            "$49 (=73) to value $48 (=72 ='H'). Offset has already been patched to $68 (=104 ='h')",
            "$4A (=74) to value $45 (=69 ='E'). Offset has already been patched to $65 (=101 ='e')",
            "$4B (=75) to value $44 (=68 ='D'). Offset has already been patched to $64 (=100 ='d')"};
       const char* letter : letters) {
    overwritten += std::string("    WARNING: Trying to patch offset ") + letter + " before\n";
  }
  EXPECT_EQ(result.out,
            "warning: WARNING: size of file \"DEMO.EXE\" is ignored (size is 96 bytes)\n"
            "note: Executable \"DEMO.EXE\" opened for patching\n"
            "warning: Binary reports issue(s) for script line 22:\n" +
                overwritten +
                "note: Found end command. Parsing stopped at line 34.\n"
                "note: 75 Byte(s) accessed, 63 Byte(s) modified in \"DEMO.EXE\". (mod ratio >= 49.21%)\n"
                "warning: WARNING: The patch at line 17 is partially overwritten by the patch at line 22\n"
                "note: Patched file was not saved (check only)\n");
  // The parentheses around the set keep the comma between its names from being read as the start
  // of another macro argument.
  EXPECT_EQ(Entries(dir.File("demo")), (std::set<std::string>{"DEMO.EXE", "demo.pat"}));
}

// The last line of a text whose lines end in a line feed; "" for none.
std::string LastLine(const std::string& text) {
  if (text.empty()) return "";
  // Drops the final line feed, so that the search finds the one before the last line: "a\nb\n"
  // becomes "a\nb", the line feed is found at 1, and the text from 2 on is "b".
  const std::string lines = text.substr(0, text.size() - 1);
  return lines.substr(lines.rfind('\n') + 1);  // npos + 1: the whole of a single line
}

// A check declines every save itself: it says so in a note, which -q leaves
// out, and a run without -o keeps its error row.
TEST(VelkornCliCheck, SaysAFileWasNotSavedAsANote) {
  TTempDir dir;
  dir.Write("clean.pat", "%MAKEFILE a.bin 2\n%PATCH 0 1 2\n%END\n");
  const struct {
    std::vector<std::string> arguments;
    std::string lastRow;  // "" for no output at all
    int status;
  } cases[] = {
      {{"check", "clean.pat"}, "note: Patched file was not saved (check only)", 0},
      {{"check", "--strict", "clean.pat"}, "note: Patched file was not saved (check only)", 0},
      {{"check", "-q", "clean.pat"}, "", 0},
      {{"check", "--json", "clean.pat"},
       "{\"severity\": 2, \"text\": \"Patched file was not saved (check only)\", \"line\": 3, \"file\": "
       "\"a.bin\"}",
       0},
      {{"check", "-q", "--json", "clean.pat"}, "", 0},
      {{"clean.pat"}, "error: Patched file was NOT saved", 1},
      {{"-q", "clean.pat"}, "error: Patched file was NOT saved", 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(Arguments(test.arguments));
    const TCliResult result = RunCli(test.arguments, dir.Path());
    EXPECT_EQ(result.status, test.status);
    EXPECT_EQ(LastLine(result.out), test.lastRow);
  }
}

// The advice about a %VERSION that no release has, which makes --strict
// fail, is a row of a check as well, right after the %VERSION row; a run
// keeps its rows.
TEST(VelkornCliCheck, VersionThatNamesNoReleaseIsAWarningRowOfACheck) {
  TTempDir dir;
  TMzLayout layout;
  // An image of the length listed for this release, under the release's file name, is enough for
  // the program to take it for version 1.13, as the expected rows show.
  layout.image = PatternImage(static_cast<std::size_t>(Kdr113.imageBytes));
  dir.Write(Kdr113.exe, BuildMz(layout));
  // The second %VERSION names the right release, and its success row marks where the compared rows
  // end.
  dir.Write("slip.pat", "%EXT KDR\n%version 1.4\n%PATCH 0 1\n%VERSION 1.13\n%END\n");
  const std::string advice = "%VERSION \"1.4\" at line 2 names no release of KDR (its releases: 1.13, 1.05)";
  const std::string version_row =
      "NOTE: %VERSION check failed at line 2 (expected \"1.4\" but current version is \"1.13\")";
  const struct {
    std::vector<std::string> arguments;
    std::string rows;  // the rows from the %VERSION row on, up to the next %VERSION row
    int status;
  } cases[] = {
      {{"check", "slip.pat"}, "note: " + version_row + "\nwarning: " + advice + "\n", 0},
      {{"check", "--strict", "slip.pat"}, "note: " + version_row + "\nwarning: " + advice + "\n", 1},
      {{"check", "--json", "slip.pat"},
       R"j({"severity": 2, "text": "NOTE: %VERSION check failed at line 2 (expected \"1.4\" but current )j"
       R"j(version is \"1.13\")", "line": 2, "file": "KDREAMS.EXE"})j"
       "\n"
       R"j({"severity": 0, "text": "%VERSION \"1.4\" at line 2 names no release of KDR (its releases: 1.13, )j"
       R"j(1.05)", "line": 2, "file": "KDREAMS.EXE"})j"
       "\n",
       0},
      {{"-o", "out/", "slip.pat"}, "note: " + version_row + "\n", 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(Arguments(test.arguments));
    const TCliResult result = RunCli(test.arguments, dir.Path());
    EXPECT_EQ(result.status, test.status);
    // The advice goes to standard error in every case, the plain run included; only a check
    // repeats it among the rows.
    EXPECT_EQ(result.err, "velkorn-cli: " + advice + "\n");
    // A JSON row opens differently from a text row, so the start to look for depends on the
    // option; every case has at least two arguments, which makes index 1 valid.
    const std::size_t begin =
        result.out.find(test.arguments[1] == "--json" ? "{\"severity\": 2, \"text\": \"NOTE: %VERSION"
                                                      : "note: NOTE: %VERSION");
    const std::size_t end = result.out.find("%VERSION check succeeded");
    ASSERT_NE(begin, std::string::npos) << result.out;
    ASSERT_NE(end, std::string::npos) << result.out;
    // Goes back from the success message to the line feed before it, which cuts that whole row off
    // whatever its prefix is.
    const std::size_t rows_end = result.out.rfind('\n', end) + 1;
    EXPECT_EQ(result.out.substr(begin, rows_end - begin), test.rows);
  }
}

}  // namespace
}  // namespace velkorn::test
