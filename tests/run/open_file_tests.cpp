// SPDX-License-Identifier: GPL-3.0-or-later
// %FILE and %EXEFILE: where a named file is looked for, the size rules, and
// names written on DOS.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/entry.h"
#include "app/patcher.h"
#include "image/executable.h"
#include "stream/text.h"
#include "support/lzexe_packer.h"
#include "support/mod_folder.h"
#include "support/mz_writer.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

using TOpenFile = TModFolderTest;

// Runs short scripts against a temporary tree with a mod folder and a current directory, and
// compares every reported row with the expected text. The toolkit plays the user: its queued
// answers serve the confirmations and file requesters, and it records the dialogs that were shown.
// An open file is closed by the next %FILE or %EXEFILE or by %END, which is when the confirmation
// and the save request come up, while %ABORT ends the run without them. An empty file answer
// stands for a cancelled requester. Tests on upper and lower case skip themselves where the file
// system ignores case.
TEST_F(TOpenFile, AnySizeIsWarnedAboutBeforeTheFileOpens) {
  dir.Write("mod/DATA.BIN", "12345");
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {""};
  EXPECT_EQ(Run("%FILE DATA.BIN -1\n%FILE \"DATA.BIN\" 5\n%ABORT\n"),
            "0|WARNING: size of file \"DATA.BIN\" is ignored (size is 5 bytes)\n"
            "2|File \"" +
                DosForm(Mod("DATA.BIN")) +
                "\" opened for patching\n"
                "2|Patching \"DATA.BIN\" ended at line 2.\n"
                "2|0 Byte(s) accessed, 0 Byte(s) modified in \"DATA.BIN\". (mod ratio >= 0.00%)\n"
                "1|Patched file was NOT saved\n"
                "2|File \"" +
                DosForm(Mod("DATA.BIN")) +
                "\" opened for patching\n"
                "2|Encountered %ABORT command at line 3 - patching aborted.\n");
}

// The two files differ in length, 4 and 5 bytes, so the size in the command fits the copy in the
// current directory. The row shows the bare name, where a file found in the mod folder is shown
// with its path.
TEST_F(TOpenFile, ABareNameInTheCurrentDirectoryIsFoundFirst) {
  dir.Write("cwd/DATA.BIN", "here");
  dir.Write("mod/DATA.BIN", "there");
  EXPECT_EQ(Run("%FILE DATA.BIN 4\n%ABORT\n"),
            "2|File \"DATA.BIN\" opened for patching\n"
            "2|Encountered %ABORT command at line 2 - patching aborted.\n");
}

// The file in the mod folder has 5 bytes and not 4, so the requester comes up. Choosing that same
// file does not get round the size rule: the open is refused, and the %PATCH after it adds no row
// of its own.
TEST_F(TOpenFile, WrongSizeAsksAndThenRefuses) {
  const std::string data = dir.Write("mod/DATA.BIN", "12345");
  toolkit.fileAnswers = {data};
  EXPECT_EQ(Run("%FILE DATA.BIN 4\n%PATCH 0 $1\n%END\n"),
            "1|ERROR: file \"" + data +
                "\" has a size of 5 bytes (expected 4 bytes)\n"
                "2|Found end command. Parsing stopped at line 3\n");
  ASSERT_EQ(toolkit.dialogs.size(), 1u);
  EXPECT_EQ(toolkit.dialogs[0].prompt, "Open \"DATA.BIN\" for patching...");
  // The requester starts at the name from the script, placed in the current directory.
  EXPECT_EQ(toolkit.dialogs[0].initialPath, NativePath(cwd + "/DATA.BIN"));
}

TEST_F(TOpenFile, CancelledRequester) {
  toolkit.fileAnswers = {""};
  // The name keeps the quotes it had in the script, and the message adds its own pair, hence the
  // doubled quotes.
  EXPECT_EQ(Run("%FILE \"MISSING.BIN\" 4\n%END\n"),
            "1|User aborted Open \"\"MISSING.BIN\"\" dialog\n"
            "2|Found end command. Parsing stopped at line 2\n");
}

TEST_F(TOpenFile, ExecutablesAreMatchedByImageSize) {
  const TBytes file = ExecutableOfImageSize(1000);
  dir.Write("mod/GAME.EXE", file);
  EXPECT_EQ(Run("%EXEFILE GAME.EXE 1000\n%ABORT\n"),
            "2|Executable \"" + DosForm(Mod("GAME.EXE")) +
                "\" opened for patching\n"
                "2|Encountered %ABORT command at line 2 - patching aborted.\n");
  EXPECT_TRUE(toolkit.dialogs.empty());
  // Confirms that the match came from the image size, as the whole file with its header is not
  // 1000 bytes long.
  EXPECT_NE(file.size(), 1000u);  // the header does not count
}

// With size -1 any length is accepted, but the content still has to be an executable. The answer
// points at the same text file, which is then reported as unreadable.
TEST_F(TOpenFile, AFileThatIsNotAnExecutableCannotBeRead) {
  const std::string text = dir.Write("mod/README.TXT", "just text, no MZ header");
  toolkit.fileAnswers = {text};
  EXPECT_EQ(Run("%EXEFILE README.TXT -1\n%END\n"), "1|ERROR: cannot read \"" + text +
                                                       "\"\n"
                                                       "2|Found end command. Parsing stopped at line 2\n");
}

TEST_F(TOpenFile, PackedExecutablesOpenUnpacked) {
  TLzexePackLayout layout;
  layout.image = PatternImage(3000);
  const TBytes packed = PackLzexe(layout).file;
  // The packed file must be smaller than 3000 bytes, otherwise the match on 3000 could come from
  // the size on disk.
  ASSERT_LT(packed.size(), 3000u);
  dir.Write("mod/PACKED.EXE", packed);
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {""};
  const std::string opened = "2|Executable \"" + DosForm(Mod("PACKED.EXE")) + "\" opened for patching\n";
  // The second command closes the first file before it looks at the new one, so the closing rows
  // come ahead of the size warning. That warning quotes the unpacked 3000 bytes.
  EXPECT_EQ(Run("%EXEFILE PACKED.EXE 3000\n%EXEFILE PACKED.EXE -1\n%ABORT\n"),
            opened +
                "2|Patching \"PACKED.EXE\" ended at line 2.\n"
                "2|0 Byte(s) accessed, 0 Byte(s) modified in \"PACKED.EXE\". (mod ratio >= 0.00%)\n"
                "1|Patched file was NOT saved\n"
                "0|WARNING: size of file \"PACKED.EXE\" is ignored (size is 3000 bytes)\n" +
                opened + "2|Encountered %ABORT command at line 3 - patching aborted.\n");
}

TEST_F(TOpenFile, DosNamesInAModFolderNeedNoRequester) {
  if (FileSystemIgnoresCase()) GTEST_SKIP() << IgnoresCaseReason;
  TMzLayout exe;
  // 251712 is the image size by which CK4 1.4 is recognised; the content does not matter.
  exe.image = PatternImage(251712);
  dir.Write("mod/KEEN4E.EXE", BuildMz(exe));
  dir.Write("mod/PATCH/LOADER.BIN", "LOAD");
  dir.Write("mod/MAPHEAD.CK4", "MAP");
  dir.Write("mod/DATA/LEVELS.DAT", "0123456789");
  // There are two of each because two files are closed: the executable when %FILE opens the data
  // file, and the data file at %END.
  toolkit.confirmAnswers = {false, false};
  toolkit.fileAnswers = {dir.File("out.exe"), dir.File("out.dat")};
  // The script uses lower or mixed case and backslashes, while the files on disk are in capitals;
  // the rows show the names as found on disk. LOAD and MAP give the executable 4 + 3 = 7 bytes,
  // and LOAD alone gives the data file 4 of 10, or 40%.
  EXPECT_EQ(Run("%EXT CK4\n"
                "%VERSION 1.4\n"
                "%PATCHFILE $10 patch\\loader.bin\n"
                "%PATCHFILE $20 maphead.ck4\n"
                "%FILE data\\levels.dat 10\n"
                "%PATCHFILE 2 Patch\\Loader.Bin\n"
                "%END\n"),
            "2|Entering CKPATCH mode for extension CK4\n"
            "2|Executable \"" +
                DosForm(Mod("KEEN4E.EXE")) +
                "\" opened for patching\n"
                "2|Executable is detected as version \"1.4\"\n"
                "2|NOTE: %VERSION check succeeded at line 2 (current version is \"1.4\")\n"
                "2|Processing %PATCHFILE command with URL \"" +
                DosForm(Mod("PATCH/LOADER.BIN")) +
                "\"\n"
                "2|Processing %PATCHFILE command with URL \"" +
                DosForm(Mod("MAPHEAD.CK4")) +
                "\"\n"
                "2|Patching \"KEEN4*.EXE\" ended at line 5.\n"
                "2|7 Byte(s) accessed, 7 Byte(s) modified in \"KEEN4*.EXE\". (mod ratio >= 0.00%)\n"
                "2|Patched file was saved to \"" +
                dir.File("out.exe") +
                "\"\n"
                "2|File \"" +
                DosForm(Mod("DATA/LEVELS.DAT")) +
                "\" opened for patching\n"
                "2|Processing %PATCHFILE command with URL \"" +
                DosForm(Mod("PATCH/LOADER.BIN")) +
                "\"\n"
                "2|Found end command. Parsing stopped at line 7.\n"
                "2|4 Byte(s) accessed, 4 Byte(s) modified in \"data\\levels.dat\". (mod ratio >= 40.00%)\n"
                "2|Patched file was saved to \"" +
                dir.File("out.dat") + "\"\n");
  // Saving may show dialogs, but none of the names may have needed an open requester.
  for (const TDialog& dialog : toolkit.dialogs) EXPECT_NE(dialog.kind, "open") << dialog.prompt;
  // The four bytes went in at offset 2 and replaced "2345"; the length stays 10.
  EXPECT_EQ(ReadText(dir.File("out.dat")), "01LOAD6789");
  const auto saved = TExecutable::LoadFile(dir.File("out.exe"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(std::string(saved->data.begin() + 0x10, saved->data.begin() + 0x14), "LOAD");
  EXPECT_EQ(std::string(saved->data.begin() + 0x20, saved->data.begin() + 0x23), "MAP");
}

// The current directory holds the name in another case, and the mod folder holds it exactly as
// written. The exact spelling wins even though the current directory otherwise comes first.
TEST_F(TOpenFile, AFileThatExistsAsWrittenWinsOverOtherSpellings) {
  if (FileSystemIgnoresCase()) GTEST_SKIP() << IgnoresCaseReason;
  dir.Write("cwd/Data.Bin", "cwd");
  dir.Write("mod/data.bin", "mod");
  EXPECT_EQ(Run("%FILE data.bin 3\n%PATCHFILE 0 data.bin\n%ABORT\n"),
            "2|File \"" + DosForm(Mod("data.bin")) +
                "\" opened for patching\n"
                "2|Processing %PATCHFILE command with URL \"" +
                DosForm(Mod("data.bin")) +
                "\"\n"
                "2|Encountered %ABORT command at line 3 - patching aborted.\n");
}

// Here x.bin has a single candidate and opens without a question. The folder aa could be Aa or AA,
// and neither is spelled as in the script, so the choice is left to the user.
TEST_F(TOpenFile, AmbiguousDosNamesAsk) {
  if (FileSystemIgnoresCase()) GTEST_SKIP() << IgnoresCaseReason;
  dir.Write("mod/Aa/MAP.BIN", "1");
  dir.Write("mod/AA/MAP.BIN", "2");
  dir.Write("mod/X.BIN", "xyz");
  toolkit.fileAnswers = {""};
  EXPECT_EQ(Run("%FILE x.bin 3\n%PATCHFILE 0 aa\\map.bin\n%ABORT\n"),
            "2|File \"" + DosForm(Mod("X.BIN")) +
                "\" opened for patching\n"
                "1|ERROR: user aborted %PATCHFILE aa\\map.bin instruction at line 2\n"
                "2|Encountered %ABORT command at line 3 - patching aborted.\n");
  ASSERT_EQ(toolkit.dialogs.size(), 1u);
  // The prompt names the open file as "x", without its extension.
  EXPECT_EQ(toolkit.dialogs[0].prompt, "Open \"aa\\map.bin\" for patching into \"x\" ...");
}

}  // namespace
}  // namespace velkorn::test
