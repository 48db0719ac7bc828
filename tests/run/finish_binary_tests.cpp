// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>

#include "app/entry.h"
#include "app/patcher.h"
#include "image/executable.h"
#include "platform/filesystem.h"
#include "script/parser.h"
#include "support/mz_writer.h"
#include "support/resource_limit.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through this macro. The branches below must each define the same
// constant, because MakeFileTooLargeForMemory reads it to decide whether to skip.
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature instead. The query sits in its own nested #if because a
// preprocessor without __has_feature could not parse it in the same condition as the defined()
// test.
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

// Each test queues answers for the dialogs in toolkit, runs a script inside dir and then checks
// three things: the dumped rows, what the toolkit recorded, and the files on disk. A dumped row
// reads "severity|text". The answers have to be queued before the run, since the dialogs come up
// while the script is being processed.
class TFinishBinary : public ::testing::Test {
 protected:
  void SetUp() override { StartUp(); }
  std::string Run(const std::string& script) { return Dump(RunScript(dir, script, toolkit)); }
  // Sorted, so that a comparison does not depend on the order in which the directory is listed.
  // The script itself is among the names, as script.pat, so a run that saves nothing still leaves
  // one entry.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const std::string& name : ListDirectory(dir.Path())) {
      if (name != "." && name != "..") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TTempDir dir;
  TScriptedToolkit toolkit;
};

TEST_F(TFinishBinary, EndWithAFileOpenReportsAsksAndSaves) {
  toolkit.confirmAnswers = {true};
  toolkit.fileAnswers = {dir.File("out.bin")};
  // The file name keeps the quotes it has in the script and the messages add their own pair, hence
  // the doubled quotes in rows, prompts and status texts.
  EXPECT_EQ(
      Run("%MAKEFILE \"sub/new file.bin\" 16\n"
          "%PATCH 0 $1 $2 $3\n"
          "%PATCH 1 $9\n"
          "%END\n"),
      "0|Binary reports issue(s) for script line 3:\n"
      "3|WARNING: Trying to patch offset $1 (=1) to value 9. Offset has already been patched to 2 before\n"
      "2|Found end command. Parsing stopped at line 4.\n"
      "2|4 Byte(s) accessed, 4 Byte(s) modified in \"\"sub/new file.bin\"\". (mod ratio >= 25.00%)\n"
      "0|WARNING: The patch at line 2 is partially overwritten by the patch at line 3\n"
      "2|Patched file was saved to \"" +
          dir.File("out.bin") + "\"\n");
  ASSERT_EQ(toolkit.dialogs.size(), 2u);
  EXPECT_EQ(toolkit.dialogs[0].kind, "confirm");
  EXPECT_EQ(toolkit.dialogs[0].prompt, "Check for patches that get overwritten by other patches?");
  EXPECT_EQ(toolkit.dialogs[1].kind, "save");
  EXPECT_EQ(toolkit.dialogs[1].prompt, "Save patched file \"\"sub/new file.bin\"\" as...");
  EXPECT_EQ(toolkit.dialogs[1].filter, "");
  // Unlike the prompt, the proposed path carries no quotes. It is the script's directory joined
  // with the name from %MAKEFILE.
  EXPECT_EQ(toolkit.dialogs[1].initialPath, NativePath(dir.Path() + "/sub/new file.bin"));
  EXPECT_EQ(
      toolkit.statusTexts,
      (std::vector<std::string>{
          "Parsing patch script...", "Parsing patch script...", "Ready to write new \"\"sub/new file.bin\"\"",
          "Writing new \"\"sub/new file.bin\"\"...", "Parsing patch script...", "Done."}));
  // The later patch wins at offset 1, so 9 replaces 2. Bytes that no command touched are zero.
  EXPECT_EQ(ReadBytes(dir.File("out.bin")), (TBytes{1, 9, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Writing $1 over $1 counts as accessed but not as modified and gives no "already patched"
// warning: 2 accessed, 1 modified, 1 / 4 = 25.00%. Without %END the statistics row is expected
// twice, the second time after the row saying that patching ended.
TEST_F(TFinishBinary, CancelledRequesterSavesNothing) {
  toolkit.confirmAnswers = {false};
  // An empty path is how the scripted toolkit expresses a cancelled requester.
  toolkit.fileAnswers = {""};
  EXPECT_EQ(Run("%MAKEFILE a.bin 4\n%PATCH 0 $1\n%PATCH 0 $1\n"),
            "0|WARNING: unhandled token \"\" at line 3 (line is \"%PATCH 0 $1\")\n"
            "2|Reached end of patch script file.\n"
            "2|2 Byte(s) accessed, 1 Byte(s) modified in \"a.bin\". (mod ratio >= 25.00%)\n"
            "2|Patching \"a.bin\" ended at line 3.\n"
            "2|2 Byte(s) accessed, 1 Byte(s) modified in \"a.bin\". (mod ratio >= 25.00%)\n"
            "1|Patched file was NOT saved\n");
  // Declining the overlap check skips it, not the save requester.
  ASSERT_EQ(toolkit.dialogs.size(), 2u);
  EXPECT_EQ(toolkit.dialogs[1].kind, "save");
  // Only the script is left: neither an output file nor a temporary one may remain after
  // cancelling.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"script.pat"}));
}

TEST_F(TFinishBinary, EachFileIsFinishedBeforeTheNextOneStarts) {
  toolkit.confirmAnswers = {true, true};
  // Answers are used in order, one confirmation and one path for each finished file.
  toolkit.fileAnswers = {dir.File("one.bin"), dir.File("two.bin")};
  EXPECT_EQ(Run("%MAKEFILE one 2\n%PATCH 0 $1\n%MAKEFILE two 3\n%PATCH 0 $1\n%PATCH 0 $2\n%END\n"),
            "2|Patching \"one\" ended at line 3.\n"
            "2|1 Byte(s) accessed, 1 Byte(s) modified in \"one\". (mod ratio >= 50.00%)\n"
            "2|Patched file was saved to \"" +
                dir.File("one.bin") +
                "\"\n"
                "0|Binary reports issue(s) for script line 5:\n"
                "3|WARNING: Trying to patch offset $0 (=0) to value 2. Offset has already been patched to 1 "
                "before\n"
                "2|Found end command. Parsing stopped at line 6.\n"
                "2|2 Byte(s) accessed, 2 Byte(s) modified in \"two\". (mod ratio >= 66.66%)\n"
                "0|WARNING: The patch at line 4 is COMPLETELY overwritten by the patch at line 5\n"
                "2|Patched file was saved to \"" +
                dir.File("two.bin") + "\"\n");
  EXPECT_EQ(ReadBytes(dir.File("one.bin")), (TBytes{1, 0}));
  EXPECT_EQ(ReadBytes(dir.File("two.bin")), (TBytes{2, 0, 0}));
}

TEST_F(TFinishBinary, ChosenExistingFileIsReplaced) {
  dir.Write("target.bin", "old contents");
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {dir.File("target.bin")};
  Run("%MAKEFILE target.bin 2\n%PATCH 0 $41 $42\n%END\n");
  // The old text was 12 characters long and the new file has 2 bytes, so this also shows that no
  // tail of the old contents survives.
  EXPECT_EQ(ReadText(dir.File("target.bin")), "AB");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"script.pat", "target.bin"}));
}

// The parent directory does not exist. With offersSaveRetry left at its default, the failure ends
// in a single error row, with no reason given and no second requester.
TEST_F(TFinishBinary, PathThatCannotBeOpenedIsAnError) {
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {dir.File("missing/dir/out.bin")};
  EXPECT_EQ(Run("%MAKEFILE x 2\n%END\n"),
            "2|Found end command. Parsing stopped at line 2.\n"
            "2|0 Byte(s) accessed, 0 Byte(s) modified in \"x\". (mod ratio >= 0.00%)\n"
            "1|ERROR: cannot write \"" +
                dir.File("missing/dir/out.bin") + "\"\n");
}

// A desktop window says why the save failed and asks again, starting at the
// path that failed; the second answer saves or leaves the file unsaved.
TEST_F(TFinishBinary, FailedSaveIsOfferedAgainWithTheReasonWhereTheToolkitOffersIt) {
  toolkit.offersSaveRetry = true;
  const std::string failing = dir.File("missing/dir/out.bin");
  // Both cases fail on the first path. They differ in the second answer: a usable path saves the
  // file, an empty one gives up.
  const struct {
    std::string second_answer;
    std::string last_row;
  } cases[] = {
      {dir.File("out.bin"), "2|Patched file was saved to \"" + dir.File("out.bin") + "\"\n"},
      {"", "1|Patched file was NOT saved\n"},
  };
  for (const auto& [second_answer, last_row] : cases) {
    SCOPED_TRACE(second_answer);
    // SetUp runs once per test, not once per case, so what the toolkit recorded has to be emptied
    // by hand. Otherwise the second case would also see the dialogs and status texts of the first.
    toolkit.rows.clear();
    toolkit.dialogs.clear();
    toolkit.statusTexts.clear();
    toolkit.confirmAnswers = {false};
    toolkit.fileAnswers = {failing, second_answer};
    EXPECT_EQ(Run("%MAKEFILE x 2\n%PATCH 0 $41 $42\n%END\n"),
              "2|Found end command. Parsing stopped at line 3.\n"
              "2|2 Byte(s) accessed, 2 Byte(s) modified in \"x\". (mod ratio >= 100.00%)\n"
              "1|ERROR: cannot write \"" +
                  failing +
                  "\"\n"
                  "2|Reason: No such file or directory. Choose another path for \"x\", or cancel to leave it "
                  "unsaved.\n" +
                  last_row);
    // One overlap question and two save requesters: a retry repeats only the requester.
    ASSERT_EQ(toolkit.dialogs.size(), 3u);
    EXPECT_EQ(toolkit.dialogs[2].kind, "save");
    EXPECT_EQ(toolkit.dialogs[2].prompt, "Save patched file \"x\" as...");
    EXPECT_EQ(toolkit.dialogs[2].initialPath, failing);
    const std::string ready = "Ready to write new \"x\"", writing = "Writing new \"x\"...";
    // The failed attempt already showed the writing text, so the status goes back to ready while
    // the second requester is open.
    std::vector<std::string> status = {"Parsing patch script...", "Parsing patch script...", ready, writing,
                                       ready};
    // The writing text appears again only if a second path was given; a cancelled retry goes
    // straight on to the closing texts.
    if (!second_answer.empty()) status.push_back(writing);
    status.insert(status.end(), {"Parsing patch script...", "Done."});
    EXPECT_EQ(toolkit.statusTexts, status);
  }
  // Checked after both cases: the first wrote the file, and the cancelled second one must not have
  // touched it.
  EXPECT_EQ(ReadText(dir.File("out.bin")), "AB");
}

// The target must survive a write that breaks off halfway. That works only if the new contents go
// to a temporary file first and replace the target once they are complete.
TEST_F(TFinishBinary, FailedWriteKeepsTheOldFile) {
  if (!HasResourceLimits()) GTEST_SKIP() << NoResourceLimitsReason();
  const std::string target = dir.Write("target.bin", "old contents");
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {target};
  std::string rows;
  {
    // Files may not grow beyond 64 KB: the write of a 1 MB image fails after
    // the temporary file was opened, as on a full disk.
    TResourceLimit limit(TLimitKind::FileSize, 64 * 1024);
    ASSERT_TRUE(limit.ok);
    // $100000 is 1048576 bytes, 16 times the limit. The rows are kept in a variable declared
    // outside the block so that the checks run after the limit object is gone.
    rows = Run("%MAKEFILE big.bin $100000\n%END\n");
  }
  EXPECT_EQ(rows,
            "2|Found end command. Parsing stopped at line 2.\n"
            "2|0 Byte(s) accessed, 0 Byte(s) modified in \"big.bin\". (mod ratio >= 0.00%)\n"
            "1|ERROR: cannot write \"" +
                target + "\"\n");
  EXPECT_EQ(ReadText(target), "old contents");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"script.pat", "target.bin"}));  // no temporary file left
}

TEST_F(TFinishBinary, MakeFileSizes) {
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {dir.File("empty.bin")};
  EXPECT_EQ(Run("%MAKEFILE neg.bin -1\n%PATCH 0 $1\n%MAKEFILE empty.bin 0\n%PATCH 0 $1\n%END\n"),
            "1|ERROR: illegal size value $FFFFFFFF (=-1) in %MAKEFILE instruction at line 1\n"
            "1|ERROR: illegal offset $0 (=0) in %PATCH command at line 4\n"
            "2|Found end command. Parsing stopped at line 5.\n"
            "2|0 Byte(s) accessed, 0 Byte(s) modified in \"empty.bin\". (mod ratio >= 0.00%)\n"
            "2|Patched file was saved to \"" +
                dir.File("empty.bin") + "\"\n");
  EXPECT_EQ(ReadBytes(dir.File("empty.bin")), TBytes{});
  EXPECT_EQ(toolkit.dialogs.size(), 2u);  // nothing asked for the file that was not made
}

TEST_F(TFinishBinary, MakeFileTooLargeForMemory) {
  if (Sanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
  if (!HasResourceLimits()) GTEST_SKIP() << NoResourceLimitsReason();
  std::string rows;
  {
    // A size within the image limit, with less address space left than it takes.
    TResourceLimit limit(TLimitKind::Memory, 16 << 20);
    ASSERT_TRUE(limit.ok);
    // $4000000 is 64 MiB, against the 16 MiB of the limit above.
    rows = Run("%MAKEFILE huge.bin $4000000\n%PATCH 0 $1\n%END\n");
  }
  EXPECT_EQ(rows,
            "1|ERROR: not enough memory for a file of $4000000 (=67108864) bytes in %MAKEFILE instruction at "
            "line 1\n"
            "2|Found end command. Parsing stopped at line 3\n");
  EXPECT_TRUE(toolkit.dialogs.empty());
}

// Calls FinishBinary directly instead of running a script, so the test itself fills in the fields
// that a loaded file needs. The name and the path differ in case on purpose of the checks below:
// the prompt shows io_name, while the requester starts at io_url.
TEST_F(TFinishBinary, WrittenExecutableStartsWithTheHeaderAndSignature) {
  TMzLayout layout;
  layout.image = PatternImage(0x200);
  layout.relocations = {{0x0002, 0x0001}};
  layout.initialCS = 0x10;
  layout.initialIP = 0x34;
  layout.initialSS = 0x20;
  layout.initialSP = 0x400;
  TPatcher patcher(toolkit);
  patcher.binary = TExecutable::LoadFile(dir.Write("game.exe", BuildMz(layout)));
  ASSERT_NE(patcher.binary, nullptr);
  patcher.io_name = "GAME.EXE";
  patcher.io_url = dir.File("game.exe");
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {dir.File("game.exe")};
  patcher.FinishBinary(false);

  // The file has 96 + 512 = 608 bytes. The MZ header counts pages of 512 bytes, so it holds 2
  // pages with $60 (= 96) bytes used in the last. The relocation table starts at $54 (= 84), right
  // behind the 28 header bytes and the 56 bytes of signature.
  const TBytes file = ReadBytes(dir.File("game.exe"));
  // 28 + 56 + 4 bytes of header, signature and table: 6 paragraphs; 96 + 512 bytes in all.
  const TBytes header = {'M',  'Z',  0x60, 0x00, 0x02, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                         0x20, 0x00, 0x00, 0x04, 0x00, 0x00, 0x34, 0x00, 0x10, 0x00, 0x54, 0x00, 0x00, 0x00};
  const std::string signature = "\r\nHello hacker! This file was modified by Velkorn v3.1\r\n";
  ASSERT_EQ(file.size(), 96u + 0x200u);
  EXPECT_EQ(TBytes(file.begin(), file.begin() + 28), header);
  EXPECT_EQ(std::string(file.begin() + 28, file.begin() + 84), signature);
  // One relocation entry, offset 2 before segment 1, each a little-endian word. Eight zero bytes
  // then pad the header from 88 to 96, because its size is stored in paragraphs of 16.
  EXPECT_EQ(TBytes(file.begin() + 84, file.begin() + 96), (TBytes{0x02, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(TBytes(file.begin() + 96, file.end()), layout.image);
  // Index 1, because the overlap question comes first even though nothing was patched here.
  EXPECT_EQ(toolkit.dialogs[1].prompt, "Save patched file \"GAME.EXE\" as...");
  EXPECT_EQ(toolkit.dialogs[1].initialPath, NativePath(dir.File("game.exe")));
  EXPECT_EQ(toolkit.rows.back(), (TRow{"Patched file was saved to \"" + dir.File("game.exe") + "\"", 2}));
  // Finishing also resets the patcher, so that the next file does not inherit the image, the name
  // or the patch records of this one.
  EXPECT_EQ(patcher.binary, nullptr);
  EXPECT_EQ(patcher.io_name, "");
  EXPECT_TRUE(patcher.PatchList.empty());
}

}  // namespace
}  // namespace velkorn::test
