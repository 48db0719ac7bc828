// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/entry.h"
#include "support/mz_writer.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Reads a word stored low byte first, as the MZ header stores its fields: bytes 34 12 give 0x1234.
// Because at() throws past the end, a saved file that is too short fails the test instead of
// yielding stray values.
std::uint16_t WordAt(const TBytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

// Whole runs on an executable opened with %EXEFILE.
class TPatchExecutable : public ::testing::Test {
 protected:
  // The default game has a 64-byte image with one relocation at linear 0x20. The percentages,
  // relocation entries and CS/SS values expected below follow from these numbers, so changing them
  // here changes those results.
  void SetUp() override {
    StartUp();
    TMzLayout layout;
    layout.image = TBytes(0x40, 0);
    layout.relocations = {{0x20, 0}};
    layout.initialCS = 0x10;
    layout.initialSS = 0x20;
    dir.Write("game.exe", BuildMz(layout));
  }
  // An executable with data after its image and two relocations one byte
  // apart, opened, left unpatched and saved.
  void RunExecutableWithNotices() {
    // Replaces the game.exe that SetUp wrote. A relocation covers a two-byte word, so the entries
    // at 0x10 and 0x11 overlap in byte 0x11.
    TMzLayout layout;
    layout.image = TBytes(0x40, 0);
    layout.relocations = {{0x10, 0}, {0x11, 0}};
    layout.extraData = TBytes(100, 0xEE);
    dir.Write("game.exe", BuildMz(layout));
    Run("%EXEFILE game.exe 64\n%END\n");
  }
  // Both answer queues are assigned, not appended to, so a run starts with exactly one
  // confirmation and one file name. With check set to true the rows also hold the overlap
  // warnings.
  std::string Run(const std::string& script, bool check = false) {
    toolkit.confirmAnswers = {check};
    toolkit.fileAnswers = {dir.File("out.exe")};
    return Dump(RunScript(dir, script, toolkit));
  }
  std::string Saved() const { return "2|Patched file was saved to \"" + dir.File("out.exe") + "\"\n"; }
  // These rows open each run that passes -1 as the size; tests put them in front of their own
  // expected rows.
  static constexpr const char* Opened =
      "0|WARNING: size of file \"game.exe\" is ignored (size is 64 bytes)\n"
      "2|Executable \"game.exe\" opened for patching\n";

  TTempDir dir;
  TScriptedToolkit toolkit;
};

TEST_F(TPatchExecutable, RelocatableWordEntersTheTable) {
  // The RW suffix writes a word and adds a relocation for it, while W writes a plain word and
  // drops the relocation already there. Two words make 4 of 64 bytes, hence 6.25%.
  EXPECT_EQ(Run("%EXEFILE game.exe -1\n%PATCH $10 $1234RW\n%PATCH $20 $5678W\n%END\n"),
            std::string(Opened) +
                "2|Found end command. Parsing stopped at line 4.\n"
                "2|4 Byte(s) accessed, 4 Byte(s) modified in \"game.exe\". (mod ratio >= 6.25%)\n" +
                Saved());
  const TBytes file = ReadBytes(dir.File("out.exe"));
  // The table's position has to come from the header, since the signature takes up the bytes from
  // 28 on in this run.
  const std::size_t table = WordAt(file, 0x18);
  EXPECT_EQ(WordAt(file, 0x06), 1);  // the plain word at 0x20 ended that relocation
  // An entry holds the offset, then the segment: 0000 and 0001 stand for 1 * 16 + 0 = 0x10, the
  // word patched with RW.
  EXPECT_EQ(TBytes(file.begin() + table, file.begin() + table + 4), (TBytes{0x00, 0x00, 0x01, 0x00}));
  // The header size is counted in paragraphs of 16 bytes, and script offsets count from the start
  // of the image behind it.
  const std::size_t image = WordAt(file, 0x08) * 16u;
  EXPECT_EQ(file[image + 0x10], 0x34);
  EXPECT_EQ(file[image + 0x11], 0x12);
  // The signature is 56 characters long and starts right behind the 28-byte fixed header.
  EXPECT_EQ(std::string(file.begin() + 28, file.begin() + 84),
            "\r\nHello hacker! This file was modified by Velkorn v3.1\r\n");
}

TEST_F(TPatchExecutable, NoMsgLeavesOutTheSignature) {
  EXPECT_EQ(Run("%EXEFILE game.exe -1\n%NOMSG\n%END\n"),
            std::string(Opened) +
                "2|Found end command. Parsing stopped at line 3.\n"
                "2|0 Byte(s) accessed, 0 Byte(s) modified in \"game.exe\". (mod ratio >= 0.00%)\n" +
                Saved());
  const TBytes file = ReadBytes(dir.File("out.exe"));
  // Without the signature, the table moves up to byte 28, where the text would otherwise begin.
  EXPECT_EQ(WordAt(file, 0x18), 28);
  // The table follows the header directly: 0x20 as 0000 0002.
  EXPECT_EQ(TBytes(file.begin() + 28, file.begin() + 32), (TBytes{0, 0, 2, 0}));
}

TEST_F(TPatchExecutable, NoMsgNeedsAnExecutable) {
  toolkit.confirmAnswers = {false};
  // A file made by %MAKEFILE does not count as an executable, so the second %NOMSG is refused like
  // the first. Neither error stops parsing, and %ABORT then ends the run with no saved row.
  EXPECT_EQ(Dump(RunScript(dir, "%NOMSG\n%MAKEFILE d.bin 4\n%NOMSG\n%ABORT\n", toolkit)),
            "1|ERROR: encountered %NOMSG command at line 1 before an executable file was opened\n"
            "1|ERROR: encountered %NOMSG command at line 3 before an executable file was opened\n"
            "2|Encountered %ABORT command at line 4 - patching aborted.\n");
}

TEST_F(TPatchExecutable, InsertedParagraphsMoveRecordsAndRelocations) {
  EXPECT_EQ(
      Run("%EXEFILE game.exe -1\n%PATCH $10 $1234RW\n%NEWPARAS 2\n%PATCH $30 $1W\n%END\n", true),
      std::string(Opened) +
          "0|Binary reports issue(s) for script line 4:\n"
          "3|WARNING: Trying to patch offset $30 (=48) to value 1. Offset has already been patched to $36 "
          "(=54 ='6') before\n"
          "3|WARNING: Trying to patch offset $31 (=49) to value 0. Offset has already been patched to $12 "
          "(=18) before\n"
          "2|Found end command. Parsing stopped at line 5.\n"
          "2|4 Byte(s) accessed, 4 Byte(s) modified in \"game.exe\". (mod ratio >= 4.16%)\n"
          "0|WARNING: The patch at line 2 is COMPLETELY overwritten by the patch at line 4\n" +
          Saved());
  const TBytes file = ReadBytes(dir.File("out.exe"));
  // The relocated word moved from 0x10 to 0x30 holding 0x1236 and was then
  // overwritten; the one at 0x20 moved to 0x40.
  EXPECT_EQ(WordAt(file, 0x06), 1);
  // Adding 2 skips the entry's offset word and reads its segment: 4 * 16 = 0x40.
  EXPECT_EQ(WordAt(file, WordAt(file, 0x18) + 2), 4);
  // Both start segments grow by the two inserted paragraphs: 0x10 becomes 0x12 and 0x20 becomes
  // 0x22.
  EXPECT_EQ(WordAt(file, 0x16), 0x12);  // InitialCS
  EXPECT_EQ(WordAt(file, 0x0E), 0x22);  // InitialSS
}

TEST_F(TPatchExecutable, ImageNoticesAreShownAsModalBoxes) {
  RunExecutableWithNotices();
  const std::string extra =
      "WARNING: Found extra data at the end of the executable!\n\n"
      "The extra data will NOT be loaded, which could cause issues\n"
      "if the executable relies on that data being present.\n\n"
      "Note that extra data at the end of the executable often\n"
      "indicates that the executable is NOT a 16-bit DOS program.";
  // Once for each load: the candidate search and the opening both load it.
  ASSERT_GE(toolkit.notices.size(), 2u);
  // Every notice but the last comes from loading; the last one comes from writing the patched
  // file.
  for (std::size_t i = 0; i + 1 < toolkit.notices.size(); ++i) EXPECT_EQ(toolkit.notices[i], extra);
  EXPECT_EQ(toolkit.notices.back(), "illegal relocations at $10 (=16) and $11 (=17)");
  const TBytes file = ReadBytes(dir.File("out.exe"));
  // The notice does not remove the overlapping relocations; both are still counted in the saved
  // header.
  EXPECT_EQ(WordAt(file, 0x06), 2);
  EXPECT_EQ(file.size(), WordAt(file, 0x08) * 16u + 0x40);  // the extra data is gone
}

// A box appears as soon as the load or the write that raised it returns:
// the load's before the file is reported open, the write's before it is
// reported saved.
TEST_F(TPatchExecutable, ImageNoticesComeBetweenTheRowsOfTheirCause) {
  RunExecutableWithNotices();
  // Finds the first row with that beginning. If there is none, the failure is recorded and the row
  // count returned, so the comparisons below still run.
  auto row_index = [&](const std::string& start) {
    for (std::size_t i = 0; i < toolkit.rows.size(); ++i) {
      if (toolkit.rows[i].text.starts_with(start)) return i;
    }
    ADD_FAILURE() << "no row " << start;
    return toolkit.rows.size();
  };
  const std::size_t opened = row_index("Executable ");
  const std::size_t saved = row_index("Patched file was saved");
  std::vector<std::string> order;
  for (const TDialog& dialog : toolkit.dialogs) {
    if (dialog.kind != "notify") {
      order.push_back(dialog.kind);
    } else if (dialog.prompt.starts_with("WARNING: Found extra data")) {
      // The number of rows present when the box came up equals the index of the "opened" row, so
      // that row was the next one to be added.
      EXPECT_EQ(dialog.rowsBefore, opened);
      order.push_back("extra");
    } else {
      EXPECT_EQ(dialog.rowsBefore, saved);
      order.push_back("relocations");
    }
  }
  EXPECT_EQ(order.back(), "relocations");
  // The file name is asked for before the write that finds the relocations, so "save" comes
  // directly before the last box.
  EXPECT_EQ(order[order.size() - 2], "save");
  EXPECT_EQ(order.front(), "extra");
}

}  // namespace
}  // namespace velkorn::test
