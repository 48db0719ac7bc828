// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/diff_files.h"
#include "app/entry.h"
#include "catalogue/catalogue.h"
#include "run/cli_process.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

// Tests the diff subcommand, which turns two files into a patch script that makes one from the
// other. The main test is a round trip: the demo is patched, its input is diffed against its
// output, and the script so made must produce the same bytes from a fresh input. Another test
// calls DiffFiles directly and compares its ranges with those a run reports through --changes. The
// remaining ones fix which arguments are refused, when an existing file may be replaced, and what
// is said on standard error.
const std::string SourceDir = VELKORN_SOURCE_DIR;

// The demo's own folder copied, its script run with the output in out/.
struct TDemo {
  // Prepares two folders: demo, where the original script runs, and again, which holds only an
  // unpatched DEMO.EXE for the script that diff makes.
  TDemo() {
    std::filesystem::copy(SourceDir + "/examples/demo", dir.File("demo"));
    // Copying a single file does not create the folder it goes into, so this one has to exist
    // first.
    std::filesystem::create_directories(dir.File("again"));
    std::filesystem::copy(SourceDir + "/examples/demo/DEMO.EXE", dir.File("again/DEMO.EXE"));
  }
  // Members are initialised before the constructor's body runs, so dir is ready for the copies
  // although it is declared below them.
  TTempDir dir;
};

// %NEWPARAS 2 adds two paragraphs of 16 bytes, which takes the image from 96 to 128 bytes, and the
// patches count in the grown image. The one at $4B (75) writes 34 characters and 3 bytes, up to
// offset 111: beyond the original 96 bytes, but inside the 128, so %NEWPARAS has to come before
// it.
constexpr const char* DemoScript =
    "# Made by Velkorn from two files: run on the original, this script makes the\n"
    "# modified one. Offsets count in the load image, behind the MZ header.\n"
    "# Original: DEMO.EXE, 128 bytes, load image 96 bytes, no catalogued release,\n"
    "#   CRC-32 $9E1EA2ED\n"
    "# Modified: DEMO.EXE, 224 bytes, load image 128 bytes, no catalogued release,\n"
    "#   CRC-32 $2BFD506D\n"
    "# Changed: 4 ranges, 69 bytes, 32 of them inserted in front.\n"
    "\n"
    "%EXEFILE DEMO.EXE 96\n"
    "%NEWPARAS 2\n"
    "%PATCH $0 \"Patched by the demo.\"\n"
    "%PATCH $4B \"Velkorn: this message was PATCHED.\" $0D $0A $24\n"
    "%END\n";

// The demo's patched output (which %NEWPARAS grew) against its input: the
// script, run on the input, writes the patched output again, byte for byte.
TEST(VelkornCliDiff, TheDemoDiffedAgainstItsOutputIsMadeAgain) {
  TDemo demo;
  const TCliResult patched = RunCli({"-o", "out/", "demo.pat"}, demo.dir.File("demo"));
  ASSERT_EQ(patched.status, 0) << patched.out << patched.err;

  // Without -o the script itself goes to standard output, so nothing else may appear there; with
  // -o, below, standard output stays empty.
  const TCliResult diff = RunCli({"diff", "DEMO.EXE", "out/DEMO.EXE"}, demo.dir.File("demo"));
  EXPECT_EQ(diff.status, 0) << diff.err;
  EXPECT_EQ(diff.out, DemoScript);
  EXPECT_EQ(diff.err, "");

  // Written next to the unpatched copy, where the later run finds the DEMO.EXE that the script
  // names.
  const TCliResult written = RunCli(
      {"diff", "-o", demo.dir.File("again/made.pat"), "DEMO.EXE", "out/DEMO.EXE"}, demo.dir.File("demo"));
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(ReadText(demo.dir.File("again/made.pat")), DemoScript);

  const TCliResult again = RunCli({"-o", "out/", "made.pat"}, demo.dir.File("again"));
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  // The demo's own script gives warnings, among them one for bytes patched twice; the script made
  // from the two files must give none.
  EXPECT_EQ(again.out.find("warning:"), std::string::npos) << again.out;
  EXPECT_TRUE(ReadBytes(demo.dir.File("again/out/DEMO.EXE")) ==
              ReadBytes(demo.dir.File("demo/out/DEMO.EXE")));
}

// The common form in which a reported range and a found one are compared: the offset as a number,
// the bytes as hex text.
struct TChange {
  std::int64_t offset = 0;
  std::string before;
  std::string after;
  bool operator==(const TChange&) const = default;
};

// Two capital digits for each byte, high half first, so $0D gives "0D"; this has to match the
// spelling in the --changes document, since the texts are compared directly.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t byte : bytes) text += {Digits[byte >> 4], Digits[byte & 15]};
  return text;
}

// What --changes reports and what diff finds between the original and the
// saved file are the same ranges.
TEST(VelkornCliDiff, FindsTheChangesThatChangesReports) {
  // The second script covers edges: $34 gets the value $41 twice, first as the fifth byte of the
  // patch at $30, and $5F (95) is the last byte of the 96-byte image.
  const struct {
    const char* name;
    std::string script;
  } runs[] = {
      {"the demo", ReadText(SourceDir + "/examples/demo/demo.pat")},
      {"neighbouring and relocated patches",
       "%EXEFILE DEMO.EXE 96\n%PATCH $1 $0005RW $B9\n%PATCH $30 \"abc\" $00 $41\n%PATCH $34 $41\n"
       "%PATCH $5F $FF\n%END\n"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    TDemo demo;
    demo.dir.Write("demo/run.pat", run.script);
    const TCliResult result =
        RunCli({"-o", "out/", "--changes", "changes.json", "run.pat"}, demo.dir.File("demo"));
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const std::string document = ReadText(demo.dir.File("demo/changes.json"));
    std::vector<TChange> reported;
    // Matches the document as text, so the order of the keys and the spaces between them matter.
    // The stars let a range without old or new bytes match too.
    const std::regex row(R"re(\{"offset": (\d+), "old": "([0-9A-F]*)", "new": "([0-9A-F]*)")re");
    for (auto it = std::sregex_iterator(document.begin(), document.end(), row); it != std::sregex_iterator();
         ++it)
      reported.push_back({std::stoll((*it)[1]), (*it)[2], (*it)[3]});
    // The match holds iterators into document, which therefore has to stay unchanged until the
    // number is read below.
    std::smatch inserted;
    ASSERT_TRUE(std::regex_search(document, inserted, std::regex(R"re("insertedBytes": (\d+))re")))
        << document;

    // DiffFiles is called here directly and not through RunCli, so the test does the start-up and
    // loads the catalogue itself, once for each script.
    StartUp();
    const auto catalogue = LoadCatalogue();
    const TDiffResult diff = DiffFiles({{"DEMO.EXE", ReadBytes(demo.dir.File("demo/DEMO.EXE"))},
                                        {"DEMO.EXE", ReadBytes(demo.dir.File("demo/out/DEMO.EXE"))},
                                        "",
                                        ""},
                                       *catalogue);
    std::vector<TChange> found;
    for (const TChangedBytes& range : diff.changes)
      found.push_back({range.offset, Hex(range.before), Hex(range.after)});
    // Vectors compare in order, so both sides must list the ranges in the same sequence and split
    // neighbouring bytes in the same places.
    EXPECT_EQ(found, reported) << document;
    EXPECT_EQ(diff.insertedBytes, std::stoi(inserted[1])) << document;
  }
}

TEST(VelkornCliDiff, RefusesBadArgumentsWithTheUsageLines) {
  TTempDir dir;
  dir.Write("A.DAT", std::string("abc"));
  dir.Write("B.DAT", std::string("abd"));
  dir.Write("old.pat", std::string("# mine\n"));
  const std::string try_help = "Try 'velkorn-cli diff --help' for more information.\n";
  // Mistakes in the form of the command line get the line that points to --help; a missing file, a
  // protected output or an unsuitable --ext gets only its reason. --overwrite does not lift the
  // protection of a file that diff reads.
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"diff"}, "velkorn-cli diff: expected ORIGINAL and MODIFIED\n" + try_help},
      {{"diff", "A.DAT"}, "velkorn-cli diff: expected ORIGINAL and MODIFIED\n" + try_help},
      {{"diff", "A.DAT", "B.DAT", "C.DAT"}, "velkorn-cli diff: expected ORIGINAL and MODIFIED\n" + try_help},
      {{"diff", "--bogus", "A.DAT", "B.DAT"}, "velkorn-cli diff: unknown option '--bogus'\n" + try_help},
      {{"diff", "A.DAT", "B.DAT", "--ext"}, "velkorn-cli diff: option '--ext' needs a value\n" + try_help},
      {{"diff", "A.DAT", "NONE.DAT"}, "velkorn-cli diff: cannot read \"NONE.DAT\": no such file\n"},
      {{"diff", "-o", "old.pat", "A.DAT", "B.DAT"},
       "velkorn-cli diff: \"old.pat\" exists; use --overwrite to replace it\n"},
      {{"diff", "--overwrite", "-o", "A.DAT", "A.DAT", "B.DAT"},
       "velkorn-cli diff: not writing the script over \"A.DAT\", which diff reads\n"},
      {{"diff", "--ext", "CK4", "A.DAT", "B.DAT"},
       "velkorn-cli diff: a release is chosen only for an executable, and \"A.DAT\" is compared as a data "
       "file\n"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.arguments.back());
    const TCliResult result = RunCli(bad.arguments, dir.Path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, bad.err);
  }
  // Two of the cases name an existing file as output; both files must still hold their old text
  // after the refusals.
  EXPECT_EQ(ReadText(dir.File("old.pat")), "# mine\n");
  EXPECT_EQ(ReadText(dir.File("A.DAT")), "abc");
}

TEST(VelkornCliDiff, WritesTheScriptWhereOutputSaysAndReplacesItOnlyWithOverwrite) {
  TTempDir dir;
  dir.Write("A.DAT", std::string("abc"));
  dir.Write("B.DAT", std::string("abd"));
  dir.Write("old.pat", std::string("# mine\n"));
  const TCliResult result = RunCli({"diff", "--overwrite", "--output=old.pat", "A.DAT", "B.DAT"}, dir.Path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out + result.err, "");
  // The search starts at the blank line that ends the header, so the header's wording is not
  // tested here. Offsets count from 0: "abc" and "abd" differ in the third byte, hence $2.
  EXPECT_NE(ReadText(dir.File("old.pat")).find("\n\n%FILE A.DAT 3\n%PATCH $2 \"d\"\n%END\n"),
            std::string::npos);

  const TCliResult help = RunCli({"diff", "--help"}, dir.Path());
  EXPECT_EQ(help.status, 0);
  // With 0 as its last argument rfind tries only the very start, so this asks whether the help
  // begins with the usage line.
  EXPECT_EQ(help.out.rfind("Usage: velkorn-cli diff [options] ORIGINAL MODIFIED\n", 0), 0u) << help.out;
}

TEST(VelkornCliDiff, SaysOnStandardErrorWhatTheScriptDoesNotDo) {
  TTempDir dir;
  dir.Write("A.DAT", std::string("abc"));
  dir.Write("COPY.DAT", std::string("abc"));
  dir.Write("LONGER.DAT", std::string("abcd"));

  // Equal files are no failure: the status is 0 and the script is still complete, with %FILE and
  // %END but no %PATCH.
  const TCliResult same = RunCli({"diff", "A.DAT", "COPY.DAT"}, dir.Path());
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.err, "velkorn-cli diff: the files do not differ: the script patches nothing\n");
  EXPECT_NE(same.out.find("\n\n%FILE A.DAT 3\n%END\n"), std::string::npos) << same.out;

  // A difference that no command can express gives status 1, yet the script is written. The first
  // three bytes agree, so it has no %PATCH either.
  const TCliResult longer = RunCli({"diff", "-o", "longer.pat", "A.DAT", "LONGER.DAT"}, dir.Path());
  EXPECT_EQ(longer.status, 1);
  EXPECT_EQ(longer.err,
            "velkorn-cli diff: not in the script, no command can do it: the modified file has 4 bytes, the "
            "original 3: a data file cannot change its length\n");
  // The reason stands in the script as well, as comment lines broken to a width, while standard
  // error has it on a single line.
  EXPECT_NE(
      ReadText(dir.File("longer.pat"))
          .find("#\n# NOT DONE by this script, since no command can do it:\n# - the modified file has 4 "
                "bytes, the original 3: a data file cannot change\n#   its length\n\n%FILE A.DAT 3\n%END\n"),
      std::string::npos)
      << ReadText(dir.File("longer.pat"));
}

}  // namespace
}  // namespace velkorn::test
