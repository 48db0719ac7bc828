// SPDX-License-Identifier: GPL-3.0-or-later
// Scripts as Windows editors save them: a UTF-8 byte-order mark, UTF-16 with
// its mark. The marked script runs as the text it holds would.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/entry.h"
#include "run/cli_process.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

using namespace std::string_literals;

// The text as UTF-16 of that byte order, behind its mark; every byte is the
// character of that code (Latin-1).
std::string Utf16(const std::string& text, bool big_endian) {
  std::string units = big_endian ? "\xFE\xFF"s : "\xFF\xFE"s;
  for (const char c : text) units += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  return units;
}

// A script that opens a file on its first line and writes a Latin-1
// character, with DOS line ends, as Notepad saves it.
const std::string Latin1Script = "%MAKEFILE out.bin 3\r\n%PATCH 0 \"\xE9\" $41\r\n%END\r\n";

struct TRunOf {
  std::string rows;
  std::vector<std::uint8_t> saved;
};

// A run in the window on the script "script.pat" in dir, saved as "saved.bin"
// there.
TRunOf RunDesktop(const TTempDir& dir, const std::string& bytes) {
  TScriptedToolkit toolkit;
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {"saved.bin"};
  const std::string path = dir.Write("script.pat", bytes);
  TChangeDir change(dir.Path());
  RunProgram({path}, toolkit);
  return {Dump(toolkit.rows), ReadBytes(dir.File("saved.bin"))};
}

TEST(ScriptEncoding, MarkedScriptRunsAsItsTextWithANoteInFront) {
  const std::string utf8_script = "%MAKEFILE out.bin 3\r\n%PATCH 0 \"\xC3\xA9\"\r\n%END\r\n";
  const struct {
    std::string name;
    std::string file;
    std::string text;  // what the file is read as
    std::string note;  // after the quoted path
    std::vector<std::uint8_t> saved;
  } cases[] = {
      // Every byte after a UTF-8 mark is read as before: é is two bytes.
      {"UTF-8",
       "\xEF\xBB\xBF" + utf8_script,
       utf8_script,
       "starts with a UTF-8 byte-order mark; it was skipped",
       {0xC3, 0xA9, 0}},
      {"UTF-16 LE",
       Utf16(Latin1Script, false),
       Latin1Script,
       "is UTF-16 text (little-endian); it was read as Latin-1",
       {0xE9, 0x41, 0}},
      {"UTF-16 BE",
       Utf16(Latin1Script, true),
       Latin1Script,
       "is UTF-16 text (big-endian); it was read as Latin-1",
       {0xE9, 0x41, 0}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    TTempDir plain_dir;
    TTempDir marked_dir;
    const TRunOf plain = RunDesktop(plain_dir, test.text);
    const TRunOf marked = RunDesktop(marked_dir, test.file);
    EXPECT_EQ(marked.rows,
              "2|NOTE: \"" + marked_dir.File("script.pat") + "\" " + test.note + "\n" + plain.rows);
    EXPECT_EQ(plain.rows.find("WARNING"), std::string::npos) << plain.rows;
    EXPECT_EQ(marked.saved, test.saved);
    EXPECT_EQ(plain.saved, test.saved);
  }
  // A mark alone is an empty script.
  TTempDir dir;
  EXPECT_EQ(
      RunDesktop(dir, "\xFF\xFE").rows,
      "2|NOTE: \"" + dir.File("script.pat") + "\" is UTF-16 text (little-endian); it was read as Latin-1\n");
}

// Text that Latin-1 cannot hold is refused on the way a binary file is, in
// the window as an error row and on the console with exit status 2.
TEST(ScriptEncoding, Utf16BeyondLatin1IsRefusedWithHowToSaveIt) {
  TTempDir dir;
  const std::string advice =
      "; save it as UTF-8 or ANSI (in Notepad: Save As, then Encoding) and run it again";
  const struct {
    std::string name;
    std::string file;
    std::string why;
  } cases[] = {
      {"euro.pat", Utf16("%END\r\n", false) + "\xAC\x20",
       "is UTF-16 text with characters beyond Latin-1" + advice},
      {"pair.pat", Utf16("%END\r\n", true) + "\xD8\x3D\xDE\x00"s,
       "is UTF-16 text with characters beyond Latin-1" + advice},
      {"odd.pat", Utf16("%END\r\n", false) + "\n",
       "is UTF-16 text that ends in the middle of a character" + advice},
      // UTF-32 opens with the UTF-16 little-endian mark and two zero bytes.
      {"utf32.pat", "\xFF\xFE\0\0%\0\0\0"s, "looks like an executable or binary file, not a patch script"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string path = dir.Write(test.name, test.file);
    TScriptedToolkit toolkit;
    RunProgram({path}, toolkit);
    EXPECT_EQ(Dump(toolkit.rows), "1|ERROR: \"" + path + "\" " + test.why + "\n");
    for (const std::string program : {"velkorn-cli", "velkorn-cli check"}) {
      std::vector<std::string> arguments = {path};
      if (program != "velkorn-cli") arguments.insert(arguments.begin(), "check");
      const TCliResult result = RunCli(arguments);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, program + ": \"" + path + "\" " + test.why + "\n");
    }
  }
}

// The console keeps its rows those of the script: the note goes to
// standard error.
TEST(ScriptEncoding, ConsoleNotesTheMarkOnStandardError) {
  TTempDir dir;
  const std::string script = "%MAKEFILE out.bin 3\n%PATCH 0 1\n%END\n";
  dir.Write("plain.pat", script);
  dir.Write("marked.pat", "\xEF\xBB\xBF" + script);
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--json"}, {"check", "--json"}}) {
    std::vector<std::string> plain_arguments = options;
    plain_arguments.push_back("plain.pat");
    std::vector<std::string> marked_arguments = options;
    marked_arguments.push_back("marked.pat");
    const TCliResult plain = RunCli(plain_arguments, dir.Path());
    const TCliResult marked = RunCli(marked_arguments, dir.Path());
    EXPECT_EQ(marked.out, plain.out);
    EXPECT_EQ(marked.status, plain.status);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(marked.err,
              "velkorn-cli: \"marked.pat\" starts with a UTF-8 byte-order mark; it was skipped\n");
  }
}

}  // namespace
}  // namespace velkorn::test
