// SPDX-License-Identifier: GPL-3.0-or-later
// %PATCHFILE, %NEWPARAS, %DUMPBASE and %DUMP in whole runs: rows and bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/entry.h"
#include "app/patcher.h"
#include "image/executable.h"
#include "stream/text.h"
#include "support/mz_writer.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Runs whole scripts that change, move or extract bytes and checks both the log rows and the files
// that result. SetUp provides two small source files, and PutGame writes an executable with two
// relocated words, which %NEWPARAS and %DUMPBASE have to adjust. Answers for the confirmations and
// file requesters are queued in the toolkit and consumed in the order the run asks: a file that is
// finished takes an overlap confirmation and then a save path, whereas %ABORT ends a run without
// either. The final test calls the patcher's open-file check directly.
class TFileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    StartUp();
    // Eight different letters at offsets 0 to 7, so a copied byte shows which source offset it
    // came from.
    dir.Write("src.bin", "ABCDEFGH");
    dir.Write("empty.bin", "");
  }
  std::string Run(const std::string& script) { return Dump(RunScript(dir, script, toolkit)); }
  // An executable of 16 image bytes 0x00..0x0F with relocated words at 4
  // and 8.
  void PutGame(std::uint16_t word4 = 0x1234, std::uint16_t word8 = 0xFFFF,
               std::uint16_t initial_cs = 0) const {
    TMzLayout layout;
    for (int i = 0; i < 16; ++i) layout.image.push_back(static_cast<std::uint8_t>(i));
    // Words are stored low byte first: 0x1234 puts 0x34 at offset 4 and 0x12 at offset 5,
    // replacing the counting values there.
    layout.image[4] = static_cast<std::uint8_t>(word4 & 0xFF);
    layout.image[5] = static_cast<std::uint8_t>(word4 >> 8);
    layout.image[8] = static_cast<std::uint8_t>(word8 & 0xFF);
    layout.image[9] = static_cast<std::uint8_t>(word8 >> 8);
    // Offset and segment of each relocated word. Without these entries the words would be plain
    // data, left alone when the load address changes.
    layout.relocations = {{4, 0}, {8, 0}};
    // A value near the upper limit lets a test make %NEWPARAS fail on the code segment.
    layout.initialCS = initial_cs;
    dir.Write("GAME.EXE", BuildMz(layout));
  }
  std::string Saved(const std::string& name) const {
    return "2|Patched file was saved to \"" + dir.File(name) + "\"\n";
  }

  TTempDir dir;
  TScriptedToolkit toolkit;
};

TEST_F(TFileCommands, PatchFileCopiesWholeFilesAndParts) {
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {dir.File("out.bin")};
  const std::string processing = "2|Processing %PATCHFILE command with URL \"src.bin\"\n";
  EXPECT_EQ(Run("%MAKEFILE out.bin 18\n"
                "%PATCHFILE 0 src.bin\n"
                "%PATCHFILE 8 \"src.bin\" 6\n"
                "%PATCHFILE 10 src.bin 2 3\n"
                "%PATCHFILE 13 src.bin 5 10 %PATCH 16 $2A\n"
                "%PATCHFILE 17 src.bin 8\n"
                "%PATCHFILE 17 src.bin 100 %END\n"),
            processing + processing + processing + processing +
                "0|WARNING: src.bin is 7 byte(s) too short!\n" + processing + processing +
                "2|Found end command. Parsing stopped at line 7.\n"
                "2|17 Byte(s) accessed, 17 Byte(s) modified in \"out.bin\". (mod ratio >= 94.44%)\n" +
                Saved("out.bin"));
  // The explicit length keeps the final zero: 17 of 18 bytes were written (94.44%), and offset 17
  // was never touched.
  EXPECT_EQ(ReadText(dir.File("out.bin")), std::string("ABCDEFGHGHCDEFGH*\0", 18));
}

TEST_F(TFileCommands, PatchFileErrors) {
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {dir.File("out.bin")};
  EXPECT_EQ(
      Run("%PATCHFILE 0 src.bin\n"
          "%PATCHFILE 0 src.bin\n"
          "%MAKEFILE out.bin 4\n"
          "%PATCHFILE x src.bin\n"
          "%PATCHFILE 0 src.bin -1\n"
          "%PATCHFILE 0 src.bin 0 -2\n"
          "%PATCHFILE 2 src.bin\n"
          "%PATCHFILE 0 empty.bin\n"
          "%PATCHFILE 0 src.bin 8\n"
          "%END\n"),
      "1|ERROR: encountered %PATCHFILE instruction at line 1 before a file was opened\n"
      "1|ERROR: expected offset but found \"x\" in %PATCHFILE instruction at line 4\n"
      "0|WARNING: unhandled token \"src.bin\" at line 4 (line is \"%PATCHFILE x src.bin\")\n"
      "1|ERROR: illegal seek value $FFFFFFFF (=-1) in %PATCHFILE command at line 5\n"
      "1|ERROR: illegal length value $FFFFFFFE (=-2) in %PATCHFILE command at line 6\n"
      "2|Processing %PATCHFILE command with URL \"src.bin\"\n"
      "1|ERROR: trying to patch out-of-range byte in %PATCHFILE \"src.bin\" at line 7. Instruction aborted.\n"
      "2|Processing %PATCHFILE command with URL \"empty.bin\"\n"
      "2|Processing %PATCHFILE command with URL \"src.bin\"\n"
      "2|Found end command. Parsing stopped at line 10.\n"
      "2|2 Byte(s) accessed, 2 Byte(s) modified in \"out.bin\". (mod ratio >= 50.00%)\n" +
          Saved("out.bin"));
  // The two bytes written before the range error stay in place: A and B at offsets 2 and 3, which
  // also makes the 50% in the statistics.
  EXPECT_EQ(ReadText(dir.File("out.bin")), std::string("\0\0AB", 4));
}

TEST_F(TFileCommands, PatchFileRecordsItsExtentForTheOverlapCheck) {
  // Accepts the overlap check, which is what produces the warnings looked for below.
  toolkit.confirmAnswers = {true};
  toolkit.fileAnswers = {""};
  const std::string rows =
      Run("%MAKEFILE out.bin 16\n"
          "%PATCHFILE 0\n"
          "  src.bin\n"
          "%PATCH 4 $1 $2\n"
          "%PATCHFILE 8 empty.bin\n"
          "%PATCH 6 $3 $4 $5\n"
          "%END\n");
  EXPECT_NE(rows.find("0|WARNING: The patch at lines 2 to 3 is partially overwritten by the patch at line 4\n"
                      "0|WARNING: The patch at lines 2 to 3 is partially overwritten by the patch at line 6\n"
                      "1|Patched file was NOT saved\n"),
            std::string::npos)
      << rows;
}

TEST_F(TFileCommands, MissingSourceAsks) {
  std::filesystem::create_directory(dir.File("folder"));
  // The first requester is cancelled and the second answered with a directory, which cannot be
  // opened as a file; the two cases have different error rows, and neither ends the run.
  toolkit.fileAnswers = {"", dir.File("folder")};
  EXPECT_EQ(Run("%MAKEFILE \"dir/out.dat\" 4\n"
                "%PATCHFILE 0 missing.bin\n"
                "%PATCHFILE 0 missing.bin\n"
                "%ABORT\n"),
            "1|ERROR: user aborted %PATCHFILE missing.bin instruction at line 2\n"
            "1|ERROR: cannot open file " +
                dir.File("folder") +
                " %PATCHFILE instruction at line 3\n"
                "2|Encountered %ABORT command at line 4 - patching aborted.\n");
  ASSERT_EQ(toolkit.dialogs.size(), 2u);
  EXPECT_EQ(toolkit.dialogs[0].kind, "open");
  // The target "dir/out.dat" is shown as "out", without its directory and extension.
  EXPECT_EQ(toolkit.dialogs[0].prompt, "Open \"missing.bin\" for patching into \"out\" ...");
  EXPECT_EQ(toolkit.dialogs[0].initialPath, NativePath(dir.File("missing.bin")));
}

TEST_F(TFileCommands, PatchFileUnderTheVersionGate) {
  TMzLayout layout;
  // The image size of CK4 release 1.4, so %EXT identifies the file and the version gate has
  // something to compare.
  layout.image = PatternImage(251712);
  dir.Write("KEEN4E.EXE", BuildMz(layout));
  const std::string processing = "2|Processing %PATCHFILE command with URL \"src.bin\"\n";
  EXPECT_EQ(
      Run("%EXT CK4\n"
          "%PATCHFILE 0 src.bin\n"
          "%PATCHFILE 0 src.bin\n"
          "%VERSION cga-1.4\n"
          "%PATCHFILE 0 src.bin 1 2\n"
          "%ABORT\n"
          "%VERSION 1.4\n"
          "%ABORT\n"),
      "2|Entering CKPATCH mode for extension CK4\n"
      "2|Executable \"" +
          DosForm(dir.File("KEEN4E.EXE")) +
          "\" opened for patching\n"
          "2|Executable is detected as version \"1.4\"\n"
          "0|WARNING: encountered raw %PATCHFILE command without a %VERSION command at line 2\n" +
          processing + processing +
          "2|NOTE: %VERSION check failed at line 4 (expected \"cga-1.4\" but current version is \"1.4\")\n"
          "2|NOTE: %VERSION check succeeded at line 7 (current version is \"1.4\")\n"
          "2|Encountered %ABORT command at line 8 - patching aborted.\n");
}

TEST_F(TFileCommands, NewParasMovesTheImageAndTheRecords) {
  // 0x00FF is chosen so that adding 2 paragraphs carries into the high byte.
  PutGame(0x1234, 0x00FF);
  toolkit.confirmAnswers = {true};
  toolkit.fileAnswers = {dir.File("out.exe")};
  const std::string rows =
      Run("%EXEFILE GAME.EXE 16\n"
          "%PATCH $0 $01020304L\n"
          "%NEWPARAS 2\n"
          "%PATCH $20 $AA\n"
          "%END\n");
  EXPECT_NE(rows.find("0|WARNING: The patch at line 2 is partially overwritten by the patch at line 4\n"),
            std::string::npos)
      << rows;
  const auto saved = TExecutable::LoadFile(dir.File("out.exe"));
  ASSERT_TRUE(saved);
  // Two paragraphs are 32 zero bytes in front of the old image, whose byte n is now at 32 + n.
  TBytes expected(32, 0);
  for (int i = 0; i < 16; ++i) expected.push_back(static_cast<std::uint8_t>(i));
  // The long $01020304 was stored low byte first as 04 03 02 01; its first byte was then replaced
  // by $AA, leaving 03 02 01.
  expected[32] = 0xAA;
  expected[33] = 0x03;
  expected[34] = 0x02;
  expected[35] = 0x01;
  expected[36] = 0x36;  // relocated words hold segments: they moved with the load image by 2 paragraphs
  expected[37] = 0x12;
  // 0x00FF + 2 = 0x0101: both bytes change, which a fix-up of the low byte alone would miss.
  expected[40] = 0x01;
  expected[41] = 0x01;
  EXPECT_EQ(saved->data, expected);
  // The relocation entries must follow their words from 4 and 8 to 36 and 40, or a later load
  // would adjust the wrong bytes.
  EXPECT_TRUE(saved->Relocations.Contains(36));
  EXPECT_TRUE(saved->Relocations.Contains(40));
}

TEST_F(TFileCommands, NewParasErrors) {
  PutGame();
  // Begins with a line break because this text belongs to the same log row as the error before it,
  // so it has no number and bar of its own.
  const std::string aborted = "\nPatching \"GAME.EXE\" aborted.\n";
  // The accepted counts run from 1 to 40959, so 0 and 40960 are the nearest values on either side.
  const struct {
    const char* count;
    std::string error;
  } cases[] = {
      {"0", "1|ERROR: illegal size value $0 (=0) in %NEWPARAS instruction at line 2" + aborted},
      {"40960", "1|ERROR: illegal size value $A000 (=40960) in %NEWPARAS instruction at line 2" + aborted},
      {"-1", "1|ERROR: illegal size value $FFFFFFFF (=-1) in %NEWPARAS instruction at line 2" + aborted},
      {"two", "1|ERROR: expected size but found \"two\" in %NEWPARAS instruction at line 2" + aborted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // Assigning a new toolkit drops the rows and dialogs of the previous case.
    toolkit = {};
    // The file is dropped unsaved: no statistics, no overlap check, no requester.
    EXPECT_EQ(Run("%EXEFILE GAME.EXE 16\n%NEWPARAS " + std::string(c.count) + "\n%PATCH 0 $1\n%END\n"),
              "2|Executable \"GAME.EXE\" opened for patching\n" + c.error +
                  "2|Found end command. Parsing stopped at line 4\n");
    EXPECT_TRUE(toolkit.dialogs.empty());
  }
}

TEST_F(TFileCommands, NewParasNeedsAnExecutable) {
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {""};
  // Unlike %PATCHFILE, this command reports the missing file each time. With a file made by
  // %MAKEFILE it is refused, but that file stays open and is finished normally at %END.
  EXPECT_EQ(Run("%NEWPARAS 1\n%NEWPARAS 1\n%MAKEFILE x.bin 4\n%NEWPARAS 1\n%END\n"),
            "1|ERROR: encountered %NEWPARAS instruction at line 1 before a file was opened\n"
            "1|ERROR: encountered %NEWPARAS instruction at line 2 before a file was opened\n"
            "1|ERROR: trying to use %NEWPARAS instruction for a non-executable file at line 4\n"
            "2|Found end command. Parsing stopped at line 5.\n"
            "2|0 Byte(s) accessed, 0 Byte(s) modified in \"x.bin\". (mod ratio >= 0.00%)\n"
            "1|Patched file was NOT saved\n");
}

TEST_F(TFileCommands, NewParasThatTheSegmentsDoNotAllowAbandonsTheFile) {
  // The initial code segment is 0x9FFF, so one more paragraph would make it 0xA000, which is
  // refused.
  PutGame(0x1234, 0xFFFF, 0x9FFF);
  Run("%EXEFILE GAME.EXE 16\n%NEWPARAS 1\n%END\n");
  // Skips the "opened" row. No save step follows, because the file is abandoned and no longer open
  // at %END.
  EXPECT_EQ(Dump({toolkit.rows.begin() + 1, toolkit.rows.end()}),
            "0|Binary reports issue(s) for script line 2:\n"
            "3|ERROR: Inserting paragraphs leads to bad initial code segment value\n"
            "1|ERROR: Cannot insert paragraphs. Patching \"GAME.EXE\" aborted at line 2\n"
            "2|Found end command. Parsing stopped at line 3\n");
  // The largest count is taken when the segments allow it.
  PutGame(0, 0);
  toolkit = {};
  toolkit.fileAnswers = {dir.File("big.exe")};
  toolkit.confirmAnswers = {false};
  Run("%EXEFILE GAME.EXE 16\n%NEWPARAS 40959\n%END\n");
  const auto saved = TExecutable::LoadFile(dir.File("big.exe"));
  ASSERT_TRUE(saved);
  // 16 + 40959 * 16 = 655360 bytes, which is 640 KB.
  EXPECT_EQ(saved->imagesize, 16 + 40959 * 16);
}

TEST_F(TFileCommands, DumpBase) {
  PutGame();
  toolkit.fileAnswers = {dir.File("a.bin"), dir.File("b.bin"), dir.File("c.bin")};
  EXPECT_EQ(Run("%DUMPBASE $100\n"
                "%EXEFILE GAME.EXE 16\n"
                "%DUMPBASE 0x100\n"
                "%DUMP a.bin 4 2\n"
                "%DUMPBASE $100\n"
                "%DUMP b.bin 4 2\n"
                "%DUMPBASE -1\n"
                "%DUMP c.bin 4 6\n"
                "%DUMPBASE xyz\n"
                "%ABORT\n"),
            "0|WARNING: unhandled token \"$100\" at line 1 (line is \"%DUMPBASE $100\")\n"
            "2|Executable \"GAME.EXE\" opened for patching\n"
            "1|ERROR: expected number but found \"xyz\"\n"
            "0|WARNING: unhandled token \"xyz\" at line 9 (line is \"%DUMPBASE xyz\")\n"
            "2|Encountered %ABORT command at line 10 - patching aborted.\n");
  EXPECT_EQ(ReadBytes(dir.File("a.bin")), (TBytes{0x34, 0x12}));
  // 0x1234 + 0x100 = 0x1334, written low byte first.
  EXPECT_EQ(ReadBytes(dir.File("b.bin")), (TBytes{0x34, 0x13}));
  // Both relocated words are shifted by -1, 0xFFFF becoming 0xFFFE, while the plain bytes 6 and 7
  // between them are copied as they are.
  EXPECT_EQ(ReadBytes(dir.File("c.bin")), (TBytes{0x33, 0x12, 6, 7, 0xFE, 0xFF}));
}

TEST_F(TFileCommands, DumpWritesRanges) {
  PutGame();
  // The save requester of GAME.EXE comes between the dumps and is cancelled.
  toolkit.fileAnswers = {dir.File("whole.bin"), dir.File("tail.bin"), dir.File("cut.bin"), "",
                         dir.File("data.bin")};
  // Declines the overlap check when %MAKEFILE makes the run finish GAME.EXE; it falls between the
  // third dump and the cancelled save.
  toolkit.confirmAnswers = {false};
  Run("%EXEFILE GAME.EXE 16\n"
      "%DUMPBASE $10\n"
      "%DUMP \"whole.bin\"\n"
      "%DUMP tail.bin 12\n"
      "%DUMP cut.bin 4 5 %MAKEFILE d.bin 4\n"
      "%PATCH 1 \"xyz\"\n"
      "%DUMP data.bin 1\n"
      "%ABORT\n");
  ASSERT_EQ(toolkit.dialogs.size(), 6u);  // three dumps, finishing GAME.EXE, one dump
  EXPECT_EQ(toolkit.dialogs[0].kind, "save");
  // The name keeps the quotes it has in the script, so the unquoted tail.bin below appears without
  // them.
  EXPECT_EQ(toolkit.dialogs[0].prompt, "Dump \"whole.bin\" as ...");
  EXPECT_EQ(toolkit.dialogs[0].initialPath, dir.File("whole.bin"));
  EXPECT_EQ(toolkit.dialogs[1].prompt, "Dump tail.bin as ...");
  // With base $10, 0x1234 becomes 0x1244, and 0xFFFF + 0x10 wraps at 16 bits to 0x000F. The other
  // bytes keep their counting values.
  EXPECT_EQ(ReadBytes(dir.File("whole.bin")),
            (TBytes{0, 1, 2, 3, 0x44, 0x12, 6, 7, 0x0F, 0x00, 10, 11, 12, 13, 14, 15}));
  // Without a length the dump runs to the end of the image, here 16 - 12 = 4 bytes.
  EXPECT_EQ(ReadBytes(dir.File("tail.bin")), (TBytes{12, 13, 14, 15}));
  // The range ends on the first byte of a relocated word: its low byte only.
  EXPECT_EQ(ReadBytes(dir.File("cut.bin")), (TBytes{0x44, 0x12, 6, 7, 0x0F}));
  // The new file has 4 bytes and the dump starts at 1, so it holds exactly the three patched
  // letters.
  EXPECT_EQ(ReadText(dir.File("data.bin")), "xyz");
}

TEST_F(TFileCommands, DumpErrorsAndSkips) {
  PutGame();
  std::filesystem::create_directory(dir.File("folder"));
  dir.Write("kept.bin", "old");
  toolkit.fileAnswers = {"", dir.File("folder")};
  EXPECT_EQ(Run("%DUMP before.bin 0 4\n"
                "%EXEFILE GAME.EXE 16\n"
                "%DUMP x.bin 16\n"
                "%DUMP x.bin -1 2\n"
                "%DUMP x.bin 8 9\n"
                "%DUMP x.bin 8 -1\n"
                "%VERSION 1.4\n"
                "%DUMP kept.bin\n"
                "%VERSION ALL\n"
                "%DUMP kept.bin\n"
                "%DUMP folder\n"
                "%ABORT\n"),
            "2|Executable \"GAME.EXE\" opened for patching\n"
            "1|ERROR: illegal offset value $10 (=16) in %DUMP command at line 3\n"
            "1|ERROR: illegal offset value $FFFFFFFF (=-1) in %DUMP command at line 4\n"
            "1|ERROR: illegal length value $9 (=9) in %DUMP command at line 5\n"
            "1|ERROR: illegal length value $FFFFFFFF (=-1) in %DUMP command at line 6\n"
            "2|NOTE: %VERSION check failed at line 7\n"
            "1|ERROR: cannot write \"" +
                dir.File("folder") +
                "\"\n"
                "2|Encountered %ABORT command at line 12 - patching aborted.\n");
  // Only the last two dumps asked where to write; the cancelled one wrote nothing.
  EXPECT_EQ(toolkit.dialogs.size(), 2u);
  // Cancelling must leave an existing file of that name as it was.
  EXPECT_EQ(ReadText(dir.File("kept.bin")), "old");
  EXPECT_FALSE(std::filesystem::exists(dir.File("before.bin")));
}

TEST_F(TFileCommands, DumpReplacesAnExistingFileWhole) {
  PutGame();
  // Longer than the 4 bytes to be dumped, so leftovers of the old content would show up in the
  // comparison.
  const std::string target = dir.Write("dump.bin", std::string(100, 'x'));
  toolkit.fileAnswers = {target};
  Run("%EXEFILE GAME.EXE 16\n%DUMP dump.bin 12\n%ABORT\n");
  EXPECT_EQ(ReadBytes(target), (TBytes{12, 13, 14, 15}));
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
  // The count includes the two files from SetUp and the script itself, so it has to change
  // whenever the fixture writes another file.
  EXPECT_EQ(entries, 5);  // src.bin, empty.bin, GAME.EXE, script.pat, dump.bin
}

// With false any open file will do; with true it must be an executable, and an open plain binary
// gives the same message as no file at all. A successful check adds no row, so five calls leave
// three. The line is 0 because no script has been read.
TEST_F(TFileCommands, CheckFileOpen) {
  TPatcher patcher(toolkit);
  EXPECT_FALSE(patcher.CheckFileOpen("%X", false));
  EXPECT_FALSE(patcher.CheckFileOpen("%Y", true));
  patcher.binary = std::make_shared<TBinary>();
  EXPECT_TRUE(patcher.CheckFileOpen("%X", false));
  EXPECT_FALSE(patcher.CheckFileOpen("%Y", true));
  patcher.binary = std::make_shared<TExecutable>();
  EXPECT_TRUE(patcher.CheckFileOpen("%Y", true));
  EXPECT_EQ(Dump(toolkit.rows),
            "1|ERROR: encountered %X command at line 0 before a file was opened\n"
            "1|ERROR: encountered %Y command at line 0 before an executable file was opened\n"
            "1|ERROR: encountered %Y command at line 0 before an executable file was opened\n");
}

}  // namespace
}  // namespace velkorn::test
