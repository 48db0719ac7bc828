// SPDX-License-Identifier: GPL-3.0-or-later
// velkorn-cli identify and velkorn-cli catalogue, run as a user runs them.

#include <gtest/gtest.h>

#include "catalogue/ini_parser.h"
#include "run/cli_process.h"
#include "support/lzexe_packer.h"
#include "support/mz_writer.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

// Runs the identify and catalogue commands on small made-up folders and compares their streams and
// exit status. Identification rests on the size of the load image, so the executables here carry a
// generated pattern of the right length and no game code. The tests run the program with the
// temporary folder as its current directory, which lets them use bare file names and lets a
// patcher.ini placed there take part. The catalogue tests also read the printed text back in and
// compare it with the merged sections.
std::vector<std::uint8_t> ExecutableOfImageSize(std::size_t bytes) {
  TMzLayout layout;
  layout.image = PatternImage(bytes);
  return BuildMz(layout);
}

// Holds one file for each outcome: a known plain executable, a known packed one, an executable of
// unknown size and a text file.
class TIdentifyCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("KEEN4E.EXE", ExecutableOfImageSize(251712));
    TLzexePackLayout layout;
    layout.version = TLzexeVersion::V090;
    // The size counts after unpacking: the expected line reports 241792 bytes although the file on
    // disk is packed.
    layout.image = PatternImage(241792);
    dir.Write("KEEN4C.EXE", PackLzexe(layout).file);
    dir.Write("GAME.EXE", ExecutableOfImageSize(1000));
    dir.Write("README.TXT", "not an executable");
  }
  TTempDir dir;
};

TEST_F(TIdentifyCli, OneLinePerFile) {
  const TCliResult result =
      RunCli({"identify", "KEEN4E.EXE", "KEEN4C.EXE", "GAME.EXE", "README.TXT", "MISSING.EXE"}, dir.Path());
  EXPECT_EQ(result.out,
            "KEEN4E.EXE: CK4 1.4 (image 251712 bytes)\n"
            "KEEN4C.EXE: CK4 cga-1.4 (image 241792 bytes, LZEXE 0.90)\n"
            "GAME.EXE: unknown (image 1000 bytes)\n"
            "README.TXT: not a DOS executable\n");
  // The unreadable file goes to stderr and sets status 2, yet the four files before it still get
  // their lines on stdout.
  EXPECT_EQ(result.err, "velkorn-cli identify: cannot read \"MISSING.EXE\"\n");
  EXPECT_EQ(result.status, 2);
}

// Status 0 needs a match for each file. One unknown or non-DOS file is enough for 1, and a missing
// or wrong argument gives 2.
TEST_F(TIdentifyCli, ExitStatus) {
  EXPECT_EQ(RunCli({"identify", "KEEN4E.EXE", "KEEN4C.EXE"}, dir.Path()).status, 0);
  EXPECT_EQ(RunCli({"identify", "KEEN4E.EXE", "GAME.EXE"}, dir.Path()).status, 1);
  EXPECT_EQ(RunCli({"identify", "README.TXT"}, dir.Path()).status, 1);
  const TCliResult none = RunCli({"identify"}, dir.Path());
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("expected at least one FILE"), std::string::npos);
  EXPECT_EQ(RunCli({"identify", "--bogus", "GAME.EXE"}, dir.Path()).status, 2);
  // After "--" a name that starts with a dash is a file.
  dir.Write("-odd.exe", ExecutableOfImageSize(251712));
  EXPECT_EQ(RunCli({"identify", "--", "-odd.exe"}, dir.Path()).out,
            "-odd.exe: CK4 1.4 (image 251712 bytes)\n");
}

// KEEN4E.EXE is listed twice because 251712 matches both the built-in CK4 1.4 and version b of the
// user's section. That section names GAME.EXE as its file, so the match goes by size and not by
// name.
TEST_F(TIdentifyCli, UsesTheUserCatalogueToo) {
  dir.Write("patcher.ini",
            "[MOD]\nexefile = GAME.EXE\nknown versions = 2\nversion[0] = a\nversion[1] = b\n"
            "[MOD::a]\nexesize = 1000\n[MOD::b]\nexesize = 251712\n");
  EXPECT_EQ(RunCli({"identify", "GAME.EXE", "KEEN4E.EXE"}, dir.Path()).out,
            "GAME.EXE: MOD a (image 1000 bytes)\n"
            "KEEN4E.EXE: CK4 1.4 (image 251712 bytes)\n"
            "KEEN4E.EXE: MOD b (image 251712 bytes)\n");
}

TEST_F(TIdentifyCli, Help) {
  const TCliResult help = RunCli({"identify", "--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(help.out.rfind("Usage: velkorn-cli identify FILE...\n", 0), 0u);
  EXPECT_NE(help.out.find("LZEXE"), std::string::npos);
  EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
}

TEST(TCatalogueCli, PrintsTheMergedCatalogueInTheSavedForm) {
  TTempDir dir;
  // The sections are spelled CK4 and ck4 on purpose: both must end up in the one [CK4] group. The
  // raised version count makes room for version[3].
  dir.Write("patcher.ini",
            "[CK4::1.4]\negahead.maxsize = 20000\n[ck4]\nknown versions = 4\nversion[3] = mod\n");
  const TCliResult result = RunCli({"catalogue"}, dir.Path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // The template section "::" sorts before every letter.
  EXPECT_EQ(result.out.rfind("[::]\r\naudio.offset      = \r\n", 0), 0u);
  EXPECT_NE(result.out.find("\r\n\r\n[BM1]\r\nexefile        = BMENACE1.EXE\r\nknown versions = 2\r\n"),
            std::string::npos);
  EXPECT_NE(result.out.find("\r\n[CK4]\r\n"
                            "exefile        = KEEN4*.EXE\r\n"
                            "known versions = 4\r\n"
                            "version[0]     = 1.4\r\n"
                            "version[1]     = cga-1.4\r\n"
                            "version[2]     = 1.4gt\r\n"
                            "version[3]     = mod\r\n"
                            "\r\n"),
            std::string::npos);
  // The user's maxsize has to appear next to the built-in offset, which shows that a section is
  // merged key by key and not replaced.
  EXPECT_NE(result.out.find("\r\negahead.maxsize   = 20000\r\negahead.offset    = $21080\r\n"),
            std::string::npos);
  // The printed text reads back as the catalogue a patch run uses.
  const std::string saved = dir.Write("printed.ini", result.out);
  TIniParser printed;
  printed.LoadIniFile(saved, true);
  // Builds the reference in the order that matters: built-in catalogue first, the user's file on
  // top.
  TIniParser expected;
  expected.LoadIniFile("incbin::patcher.ini", true);
  expected.LoadIniFile(dir.File("patcher.ini"), false);
  EXPECT_EQ(*printed.SectionMap, *expected.SectionMap);
}

TEST(TCatalogueCli, HelpAndBadArguments) {
  const TCliResult help = RunCli({"catalogue", "-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: velkorn-cli catalogue\n", 0), 0u);
  EXPECT_NE(help.out.find("velkorn-cli catalogue > patcher.ini"), std::string::npos);
  const TCliResult bad = RunCli({"catalogue", "extra"});
  EXPECT_EQ(bad.status, 2);
  // Nothing may reach stdout on an error, since the help suggests redirecting it into patcher.ini.
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("unexpected argument extra"), std::string::npos);
}

}  // namespace
}  // namespace velkorn::test
