// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/entry.h"
#include "app/patcher.h"
#include "image/executable.h"
#include "script/parser.h"
#include "script/token.h"
#include "support/mz_writer.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Checks how %PATCH reads its values, writes them into the open image and reports trouble. The
// first group of tests runs whole scripts on files made by %MAKEFILE, which start out as zeros,
// and compares both the rows and the saved bytes. The second group sets up a patcher by hand
// around a small executable, because it has to look at relocations and at the list of recorded
// patches. In the totals, accessed counts bytes written and modified counts writes that changed
// the byte, so writing 0 over 0 raises the first number and not the second.
class TPatchCommand : public ::testing::Test {
 protected:
  void SetUp() override { StartUp(); }
  // Runs the script; the overlap check is declined and the file is saved as
  // "saved.bin".
  std::string Run(const std::string& script) {
    toolkit.confirmAnswers = {false, false, false};
    toolkit.fileAnswers = {dir.File("saved.bin"), dir.File("saved2.bin")};
    return Dump(RunScript(dir, script, toolkit));
  }
  std::string Saved(int n = 1) const {
    return "2|Patched file was saved to \"" + dir.File(n == 1 ? "saved.bin" : "saved2.bin") + "\"\n";
  }

  TTempDir dir;
  TScriptedToolkit toolkit;
};

TEST_F(TPatchCommand, EveryValueFormOnAMadeFile) {
  EXPECT_EQ(Run("%MAKEFILE out.bin 32\n"
                "%PATCH $0 $12 $1234W $0012ABCDL \"ab\\0c\" -1 $1234w 0x41\n"
                "%PATCH $10 $1234RW $56r\n"
                "%END\n"),
            "0|WARNING: trying to write $FFFFFFFF (=-1) as a byte value at line 2\n"
            "0|WARNING: trying to use relocation for a non-executable file at line 3\n"
            "0|WARNING: trying to use relocation for a non-executable file at line 3\n"
            "2|Found end command. Parsing stopped at line 4.\n"
            "2|18 Byte(s) accessed, 16 Byte(s) modified in \"out.bin\". (mod ratio >= 50.00%)\n" +
                Saved());
  TBytes expected(32, 0);
  // Words and longs are stored low byte first: $0012ABCDL becomes CD AB 12 00. The \0 inside the
  // string is one zero byte, and -1 is cut to FF.
  const TBytes head = {0x12, 0x34, 0x12, 0xCD, 0xAB, 0x12, 0x00, 'a', 'b', 0, 'c', 0xFF, 0x34, 0x12, 0x41};
  std::copy(head.begin(), head.end(), expected.begin());
  expected[0x10] = 0x34;
  expected[0x11] = 0x12;
  expected[0x12] = 0x56;
  EXPECT_EQ(ReadBytes(dir.File("saved.bin")), expected);
}

TEST_F(TPatchCommand, RangeErrorsAreReportedOncePerCommand) {
  EXPECT_EQ(Run("%PATCH $0 $1\n"
                "%PATCH $0 $1\n"
                "%MAKEFILE \"new.bin\" 4\n"
                "%PATCH $2 $1 $2 $3 $4W \"xy\"\n"
                "%PATCH $3 $1234W $1L\n"
                "%PATCH $2 \"abc\" $1\n"
                "%PATCH $4 \"a\" $1\n"
                "%PATCH -1 $1L\n"
                "%PATCH $1 $100 $10000W\n"
                "%PATCH %END\n"
                "%END\n"),
            "1|ERROR: encountered %PATCH instruction at line 1 before a file was opened\n"
            "1|ERROR: trying to patch out-of-range byte at offset $4 (=4) to $3 at line 4\n"
            "1|ERROR: trying to patch out-of-range word at offset $3 (=3) to $1234W at line 5\n"
            "1|ERROR: trying to %PATCH out-of-range byte at offset $4 (=4) to 'c' at line 6\n"
            "0|Binary reports issue(s) for script line 6:\n"
            "3|WARNING: Trying to patch offset $2 (=2) to value $61 (=97 ='a'). Offset has already been "
            "patched to 1 "
            "before\n"
            "3|WARNING: Trying to patch offset $3 (=3) to value $62 (=98 ='b'). Offset has already been "
            "patched to 2 "
            "before\n"
            "1|ERROR: illegal offset $4 (=4) in %PATCH command at line 7\n"
            "1|ERROR: illegal offset $FFFFFFFF (=-1) in %PATCH command at line 8\n"
            "0|WARNING: trying to write $100 (=256) as a byte value at line 9\n"
            "0|WARNING: trying to write $10000 (=65536) as a word value at line 9\n"
            "0|Binary reports issue(s) for script line 9:\n"
            "3|WARNING: Trying to patch offset $2 (=2) to value 0. Offset has already been patched to $61 "
            "(=97 ='a') "
            "before\n"
            "3|WARNING: Trying to patch offset $3 (=3) to value 0. Offset has already been patched to $62 "
            "(=98 ='b') "
            "before\n"
            "1|ERROR: expected offset but found \"%END\" in %PATCH instruction at line 10\n"
            "2|Found end command. Parsing stopped at line 11.\n"
            "2|7 Byte(s) accessed, 6 Byte(s) modified in \"\"new.bin\"\". (mod ratio >= 150.00%)\n" +
                Saved());
  // Line 4 wrote 01 02 at 2, line 6 "ab" over them, line 9 00 at 1 and 00 00 at 2.
  EXPECT_EQ(ReadBytes(dir.File("saved.bin")), (TBytes{0, 0, 0, 0}));
}

// Number values are read in place: a message quotes them in capitals, and
// the word that ends the list is still the next command's.
TEST_F(TPatchCommand, NumberValuesAreQuotedInCapitalsAndTheEndingWordIsKept) {
  // The word at offset 1 would need two bytes where one is left, so nothing of it is written. $1rw
  // then stores 01 00, of which the 01 alone is a change: 2 accessed, 1 modified.
  EXPECT_EQ(Run("%MAKEFILE a.bin 2\n"
                "%PATCH $1 $abcdw\n"
                "%PATCH 0 $1rw $2\n"
                "next\n"
                "%END\n"),
            "1|ERROR: trying to patch out-of-range word at offset $1 (=1) to $ABCDW at line 2\n"
            "0|WARNING: trying to use relocation for a non-executable file at line 3\n"
            "1|ERROR: trying to patch out-of-range byte at offset $2 (=2) to $2 at line 3\n"
            "0|WARNING: unhandled token \"next\" at line 4 (line is \"next\")\n"
            "2|Found end command. Parsing stopped at line 5.\n"
            "2|2 Byte(s) accessed, 1 Byte(s) modified in \"a.bin\". (mod ratio >= 50.00%)\n" +
                Saved());
}

TEST_F(TPatchCommand, ValuesRunOverLinesAndImageMessagesAreGroupedPerLine) {
  EXPECT_EQ(
      Run("%MAKEFILE a.bin 8\n"
          "%PATCH 0 $41 $41\n"
          "%PATCH 0 $42\n"
          "  $43 $44W\n"
          "  $45\n"
          "  unknown\n"
          "%END\n"),
      "0|Binary reports issue(s) for script line 3:\n"
      "3|WARNING: Trying to patch offset $0 (=0) to value $42 (=66 ='B'). Offset has already been patched to "
      "$41 (=65 ='A') before\n"
      "0|Binary reports issue(s) for script line 4:\n"
      "3|WARNING: Trying to patch offset $1 (=1) to value $43 (=67 ='C'). Offset has already been patched to "
      "$41 (=65 ='A') before\n"
      "0|WARNING: unhandled token \"unknown\" at line 6 (line is \"  unknown\")\n"
      "2|Found end command. Parsing stopped at line 7.\n"
      "2|7 Byte(s) accessed, 6 Byte(s) modified in \"a.bin\". (mod ratio >= 75.00%)\n" +
          Saved());
  EXPECT_EQ(ReadBytes(dir.File("saved.bin")), (TBytes{0x42, 0x43, 0x44, 0x00, 0x45, 0, 0, 0}));
}

// Sets its own answers because the overlap check has to be accepted here. Had the skipped %PATCH
// been recorded, its 1 at offset 0 would clash with the later 3, and no such row is expected. The
// saved 0 at offset 1 shows that its second value was not written either.
TEST_F(TPatchCommand, FailedVersionGateWritesAndRecordsNothing) {
  toolkit.confirmAnswers = {true};
  toolkit.fileAnswers = {dir.File("saved.bin")};
  EXPECT_EQ(Dump(RunScript(dir,
                           "%MAKEFILE g.bin 4\n"
                           "%VERSION 1.4\n"
                           "%PATCH 0 $1 $2\n"
                           "%VERSION ALL\n"
                           "%PATCH 0 $3\n"
                           "%END\n",
                           toolkit)),
            "2|NOTE: %VERSION check failed at line 2\n"
            "2|Found end command. Parsing stopped at line 6.\n"
            "2|1 Byte(s) accessed, 1 Byte(s) modified in \"g.bin\". (mod ratio >= 25.00%)\n" +
                Saved());
  EXPECT_EQ(ReadBytes(dir.File("saved.bin")), (TBytes{3, 0, 0, 0}));
}

// %PATCH on an executable of an identified release, handled as the
// dispatcher hands it over: the command word is read, then HandlePatch reads
// the rest.
class TPatchOnExecutable : public ::testing::Test {
 protected:
  void SetUp() override {
    StartUp();
    TMzLayout layout;
    layout.image = TBytes(0x40, 0);
    layout.relocations = {{0x20, 0}};
    executable = TExecutable::LoadFile(dir.Write("game.exe", BuildMz(layout)));
    // A fatal failure in SetUp keeps the test body from running with a null executable.
    ASSERT_NE(executable, nullptr);
    // Sets by hand the state that opening a file through a script would otherwise provide.
    patcher.binary = executable;
    patcher.io_name = "GAME.EXE";
    patcher.io_url = dir.File("game.exe");
  }
  // Each call gets a fresh one-command script, so the line number in a message is 1 each time,
  // while the patcher and its recorded patches carry over from call to call.
  void Patch(const std::string& command) {
    patcher.parser = TParser::Create(dir.Write("script.pat", command), patcher.issueHandler);
    // HandlePatch expects the command word to have been read already and takes the offset as the
    // next token.
    patcher.token = patcher.parser->GetToken();
    ASSERT_EQ(ToUpper(patcher.token), "%PATCH");
    patcher.HandlePatch();
    // Rows may still be held back at this point; the flush brings them to the toolkit before the
    // test looks at them.
    patcher.FlushMessages();
  }

  TTempDir dir;
  TScriptedToolkit toolkit;
  // Must stay below toolkit: members are built in order of declaration, and the patcher is
  // constructed from it.
  TPatcher patcher{toolkit};
  std::shared_ptr<TExecutable> executable;
};

TEST_F(TPatchOnExecutable, RawPatchWarningOncePerFileInCkpatchMode) {
  patcher.exeversion = "1.4";
  Patch("%PATCH $0 $1");
  Patch("%PATCH $1 $1RL");
  EXPECT_EQ(Dump(toolkit.rows),
            "0|WARNING: encountered raw %PATCH command without a %VERSION command at line 1\n");
  // For a long the relocation belongs to its upper word, so the value at offset 1 is relocated at
  // 1 + 2 = 3.
  EXPECT_EQ(executable->Relocations.Contains(3), 1);
  ASSERT_EQ(patcher.PatchList.size(), 2u);
  EXPECT_EQ(patcher.PatchList[1].firstoff, 1);
  // The recorded range includes its last byte: four bytes from offset 1 end at 4.
  EXPECT_EQ(patcher.PatchList[1].lastoff, 4);
}

}  // namespace
}  // namespace velkorn::test
