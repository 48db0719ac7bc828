// SPDX-License-Identifier: GPL-3.0-or-later
// %EXT: finding the game's executable through the catalogue, identifying
// its release and asking again when it is not a known one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/entry.h"
#include "app/patcher.h"
#include "catalogue/ini_parser.h"
#include "image/executable.h"
#include "stream/text.h"
#include "support/lzexe_packer.h"
#include "support/mod_folder.h"
#include "support/mz_writer.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

// Runs scripts with %EXT against a folder of executables made up by Put, whose image size alone
// decides which release they pass for. The command takes a file pattern from the catalogue, looks
// for matching files beside the script, opens a single known release by itself and otherwise asks;
// the release it finds is what later %VERSION lines are compared with. Requester answers are
// consumed in order, so their order in a test must follow the order of the dialogs in the run. A
// user catalogue, where a test needs one, is written to cwd/patcher.ini before the patcher is
// created.
constexpr std::size_t Keen4 = 251712;     // CK4 1.4
constexpr std::size_t Keen4Cga = 241792;  // CK4 cga-1.4

using TExtCommand = TModFolderTest;

TEST_F(TExtCommand, FindsTheExecutableNextToTheScriptAndGatesByVersion) {
  Put("mod/KEEN4E.EXE", Keen4);
  // This file has the size of a known release but a name outside the pattern KEEN4*.EXE, so it is
  // no candidate and KEEN4E.EXE is opened without a requester.
  Put("mod/README.EXE", Keen4);
  // Declines the overlap check offered when the patched file is finished.
  toolkit.confirmAnswers = {false};
  // The only file answer goes to the save requester at the end; an open requester would use it up
  // and the run would differ.
  toolkit.fileAnswers = {dir.File("saved.exe")};
  EXPECT_EQ(
      Run("%ext ck4\n"
          "%VERSION 1.4\n"
          "%PATCH $10 $AA\n"
          "%VERSION cga-1.4\n"
          "%PATCH $11 $BB\n"
          "%VERSION ALL\n"
          "%END\n"),
      "2|Entering CKPATCH mode for extension CK4\n"
      "2|Executable \"" +
          DosForm(Mod("KEEN4E.EXE")) +
          "\" opened for patching\n"
          "2|Executable is detected as version \"1.4\"\n"
          "2|NOTE: %VERSION check succeeded at line 2 (current version is \"1.4\")\n"
          "2|NOTE: %VERSION check failed at line 4 (expected \"cga-1.4\" but current version is \"1.4\")\n"
          "2|Found end command. Parsing stopped at line 7.\n"
          "2|1 Byte(s) accessed, 1 Byte(s) modified in \"KEEN4*.EXE\". (mod ratio >= 0.00%)\n"
          "2|Patched file was saved to \"" +
          dir.File("saved.exe") + "\"\n");
  const auto saved = TExecutable::LoadFile(dir.File("saved.exe"));
  ASSERT_TRUE(saved);
  // Offset $10 was patched under the matching release; offset $11, behind the failed check, must
  // still hold its original byte.
  EXPECT_EQ(saved->data[0x10], 0xAA);
  EXPECT_EQ(saved->data[0x11], PatternImage(Keen4)[0x11]);
}

// Two files match the pattern and both are known releases, so the choice is left to the user
// instead of taking the first one found.
TEST_F(TExtCommand, TwoKnownReleasesShowTheRequester) {
  Put("mod/KEEN4E.EXE", Keen4);
  const std::string cga = Put("mod/KEEN4C.EXE", Keen4Cga);
  toolkit.fileAnswers = {cga};
  EXPECT_EQ(Run("%EXT CK4\n%ABORT\n"),
            "2|Entering CKPATCH mode for extension CK4\n"
            "2|Executable \"" +
                DosForm(cga) +
                "\" opened for patching\n"
                "2|Executable is detected as version \"cga-1.4\"\n"
                "2|Encountered %ABORT command at line 2 - patching aborted.\n");
  // Exactly one dialog: the chosen file was accepted, and %ABORT leaves without asking where to
  // save.
  ASSERT_EQ(toolkit.dialogs.size(), 1u);
  EXPECT_EQ(toolkit.dialogs[0].kind, "open");
  EXPECT_EQ(toolkit.dialogs[0].prompt, "Open \"KEEN4*.EXE\" for patching...");
  EXPECT_EQ(toolkit.dialogs[0].filter, "");
  // The script's directory with the pattern's star taken out.
  EXPECT_EQ(toolkit.dialogs[0].initialPath, NativePath(Mod("KEEN4.EXE")));
}

TEST_F(TExtCommand, LookingAtCandidatesLeavesTheReleaseStateAlone) {
  Put("mod/KEEN4E.EXE", Keen4);
  Put("mod/KEEN4C.EXE", Keen4Cga);
  // Comes before the patcher is created, so that it starts out in the test's working directory and
  // not in the one the test runner was launched from.
  TChangeDir change(cwd);
  toolkit.fileAnswers = {""};
  TPatcher patcher(toolkit);
  patcher.workdir = Mod("");
  // Identifying the two candidates must not leave the section of either behind in inisection, or a
  // cancelled command would look as if a release had been chosen.
  EXPECT_EQ(patcher.FindBinaries(Mod("KEEN4*.EXE"), 0, TTargetMode::Release, "CK4").size(), 2u);
  EXPECT_EQ(patcher.inisection, "");
  // With two candidates the requester is shown, and its empty answer makes the call return -1 with
  // no file held.
  EXPECT_EQ(patcher.OpenBinary("KEEN4*.EXE", 0, TTargetMode::Release, false, "CK4"), -1);
  EXPECT_EQ(patcher.inisection, "");
  EXPECT_FALSE(patcher.binary);
}

TEST_F(TExtCommand, UnknownReleaseListsTheSupportedOnesAndAsksAgain) {
  // An image of 1000 bytes matches no catalogue entry, although the name fits the pattern.
  const std::string odd = Put("mod/KEEN4E.EXE", 1000);
  const std::string good = Put("elsewhere/KEEN4.EXE", Keen4);
  // The same bad file is picked twice to show that the list of supported versions is written only
  // after the first refusal, while the refusal itself is logged each time.
  toolkit.fileAnswers = {odd, odd, good};
  EXPECT_EQ(Run("%EXT CK4\n%ABORT\n"),
            "2|Entering CKPATCH mode for extension CK4\n"
            "2|Executable \"" +
                DosForm(odd) +
                "\" opened for patching\n"
                "1|" +
                DosForm(odd) +
                " is an unknown/unsupported version\n"
                "2|Supported versions for CK4 are:\n"
                "-1|1.4\n"
                "-1|cga-1.4\n"
                "-1|1.4gt\n"
                "2|Executable \"" +
                DosForm(odd) +
                "\" opened for patching\n"
                "1|" +
                DosForm(odd) +
                " is an unknown/unsupported version\n"
                "2|Executable \"" +
                DosForm(good) +
                "\" opened for patching\n"
                "2|Executable is detected as version \"1.4\"\n"
                "2|Encountered %ABORT command at line 2 - patching aborted.\n");
  const std::string notice =
      "ERROR: Tried to open an unknown/unsupported version of " + odd + "\n\nPlease select a different file.";
  EXPECT_EQ(toolkit.notices, (std::vector<std::string>{notice, notice}));
  // Three open requesters with a notice after each of the two refusals: open, notice, open,
  // notice, open. That is why index 2 below is the second requester.
  ASSERT_EQ(toolkit.dialogs.size(), 5u);
  // Nothing suitable was found, so the pattern is offered in the current
  // directory; the later requesters are forced.
  EXPECT_EQ(toolkit.dialogs[0].initialPath, NativePath(cwd + "/KEEN4.EXE"));
  EXPECT_EQ(toolkit.dialogs[2].prompt, "Open \"KEEN4*.EXE\" for patching...");
}

TEST_F(TExtCommand, CancelledRequesterEndsTheCommandWithNoFileOpen) {
  // The size would be right, but the name does not match KEEN4*.EXE, so it is not a candidate.
  Put("mod/KEEN5E.EXE", Keen4);
  toolkit.fileAnswers = {""};
  // The run goes on after the cancelled command; %PATCH then reports that nothing is open, and
  // %END shows no statistics or save step because there is no file to finish.
  EXPECT_EQ(Run("%EXT CK4\n%PATCH $0 $1\n%END\n"),
            "2|Entering CKPATCH mode for extension CK4\n"
            "1|User aborted Open \"KEEN4*.EXE\" dialog\n"
            "2|User aborted %EXT CK4 command at line 1\n"
            "1|ERROR: encountered %PATCH instruction at line 2 before a file was opened\n"
            "2|Found end command. Parsing stopped at line 3\n");
  EXPECT_TRUE(toolkit.fileAnswers.empty());
}

TEST_F(TExtCommand, AnOpenExecutableOfTheReleaseIsKept) {
  Put("mod/GAME.EXE", Keen4Cga);
  // The name GAME.EXE does not fit the CK4 pattern, but the open file is judged by its size, so it
  // is kept and no second "opened" row appears. The size -1 accepts a file of any length at the
  // price of the warning.
  EXPECT_EQ(Run("%EXEFILE GAME.EXE -1\n%EXT CK4\n%VERSION cga-1.4\n%ABORT\n"),
            "0|WARNING: size of file \"GAME.EXE\" is ignored (size is 241792 bytes)\n"
            "2|Executable \"" +
                DosForm(Mod("GAME.EXE")) +
                "\" opened for patching\n"
                "2|Entering CKPATCH mode for extension CK4\n"
                "2|Executable is detected as version \"cga-1.4\"\n"
                "2|NOTE: %VERSION check succeeded at line 3 (current version is \"cga-1.4\")\n"
                "2|Encountered %ABORT command at line 4 - patching aborted.\n");
  EXPECT_TRUE(toolkit.dialogs.empty());
}

TEST_F(TExtCommand, AnOpenFileOfAnotherReleaseIsFinishedFirst) {
  Put("mod/GAME.EXE", 1000);
  Put("mod/KEEN4E.EXE", Keen4);
  // Both answers belong to finishing GAME.EXE, first the overlap check and then the cancelled
  // save. KEEN4E.EXE is found without a requester and needs neither, as %ABORT drops it.
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {""};
  EXPECT_EQ(Run("%EXEFILE GAME.EXE 1000\n%EXT CK4\n%ABORT\n"),
            "2|Executable \"" + DosForm(Mod("GAME.EXE")) +
                "\" opened for patching\n"
                "2|Entering CKPATCH mode for extension CK4\n"
                "2|Patching \"GAME.EXE\" ended at line 2.\n"
                "2|0 Byte(s) accessed, 0 Byte(s) modified in \"GAME.EXE\". (mod ratio >= 0.00%)\n"
                "1|Patched file was NOT saved\n"
                "2|Executable \"" +
                DosForm(Mod("KEEN4E.EXE")) +
                "\" opened for patching\n"
                "2|Executable is detected as version \"1.4\"\n"
                "2|Encountered %ABORT command at line 3 - patching aborted.\n");
}

TEST_F(TExtCommand, PackedExecutablesAreIdentifiedByTheirUnpackedSize) {
  TLzexePackLayout layout;
  // The unpacked image has the size of release 1.4, while the file on disk holds it in packed
  // form; identification has to look at the former.
  layout.image = PatternImage(Keen4);
  layout.relocations = {{0x10, 0}};
  dir.Write("mod/KEEN4E.EXE", PackLzexe(layout).file);
  EXPECT_EQ(Run("%EXT CK4\n%ABORT\n"),
            "2|Entering CKPATCH mode for extension CK4\n"
            "2|Executable \"" +
                DosForm(Mod("KEEN4E.EXE")) +
                "\" opened for patching\n"
                "2|Executable is detected as version \"1.4\"\n"
                "2|Encountered %ABORT command at line 2 - patching aborted.\n");
}

TEST_F(TExtCommand, UserCatalogueAddsAReleaseAndOverridesAValue) {
  // The section name is matched without regard to case, so [ck4] adds to the built-in CK4. Indexes
  // start at 0, so raising the count to 4 makes version[3] the new last entry.
  dir.Write("cwd/patcher.ini",
            "[ck4]\n"
            "known versions = 4\n"
            "version[3] = 1.4-mod\n"
            "[CK4::1.4-mod]\n"
            "exesize = 1000\n"
            "[CK4::1.4]\n"
            "egahead.maxsize = 20000\n");
  {
    // The directory change must come first, since the patcher's catalogue already contains the
    // user's file once it is constructed.
    TChangeDir change(cwd);
    TPatcher patcher(toolkit);
    EXPECT_EQ(patcher.ini->GetInt("CK4", "known versions", 0), 4);
    // Values the user file does not mention keep their built-in setting, both in a section it
    // extends and in one where it changes a single key.
    EXPECT_EQ(patcher.ini->GetString("CK4", "exefile", ""), "KEEN4*.EXE");
    EXPECT_EQ(patcher.ini->GetString("CK4", "version[2]", ""), "1.4gt");
    EXPECT_EQ(patcher.ini->GetInt("CK4::1.4", "egahead.maxsize", 0), 20000);
    EXPECT_EQ(patcher.ini->GetInt("CK4::1.4", "egahead.offset", 0), 0x21080);
    EXPECT_EQ(patcher.ini->GetInt("CK4::1.4", "exesize", 0), 251712);
  }
  // The size that is unknown to the built-in catalogue is now identified through the added
  // release.
  Put("mod/KEEN4E.EXE", 1000);
  EXPECT_EQ(Run("%EXT CK4\n%ABORT\n"),
            "2|Entering CKPATCH mode for extension CK4\n"
            "2|Executable \"" +
                DosForm(Mod("KEEN4E.EXE")) +
                "\" opened for patching\n"
                "2|Executable is detected as version \"1.4-mod\"\n"
                "2|Encountered %ABORT command at line 2 - patching aborted.\n");
}

TEST_F(TExtCommand, FirstListedReleaseWinsASharedSize) {
  // Gives 1.4gt the same size as 1.4. Both would match, and 1.4 wins because it stands at index 0
  // and 1.4gt at index 2.
  dir.Write("cwd/patcher.ini", "[CK4::1.4gt]\nexesize = 251712\n");
  Put("mod/KEEN4E.EXE", Keen4);
  Run("%EXT CK4\n%ABORT\n");
  // Row 2 follows the "Entering" and "opened" rows. The at() call throws if the run stopped
  // earlier, instead of reading past the end.
  EXPECT_EQ(toolkit.rows.at(2).text, "Executable is detected as version \"1.4\"");
}

TEST_F(TExtCommand, ExtensionWithoutReleasesEndsAtTheRequester) {
  // The section has a file pattern but lists no releases, so no file can be identified, not even
  // one that matches the pattern.
  dir.Write("cwd/patcher.ini", "[XYZ]\nexefile = GAME*.EXE\n");
  Put("mod/GAME.EXE", Keen4);
  const std::string game = Mod("GAME.EXE");
  // The first answer picks the file and is refused, with "not supported" in place of a version
  // list; the second cancels the repeated requester and so ends the command.
  toolkit.fileAnswers = {game, ""};
  EXPECT_EQ(Run("%EXT xyz\n%ABORT\n"),
            "2|Entering CKPATCH mode for extension XYZ\n"
            "2|Executable \"" +
                DosForm(game) +
                "\" opened for patching\n"
                "1|" +
                DosForm(game) +
                " is an unknown/unsupported version\n"
                "0|XYZ is not supported\n"
                "1|User aborted Open \"GAME*.EXE\" dialog\n"
                "2|User aborted %EXT XYZ command at line 1\n"
                "2|Encountered %ABORT command at line 2 - patching aborted.\n");
}

}  // namespace
}  // namespace velkorn::test
