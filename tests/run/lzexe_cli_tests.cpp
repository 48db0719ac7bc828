// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "run/cli_process.h"
#include "support/temp_dir.h"
#include "unit/lzexe/lzexe_test_helpers.h"

namespace velkorn::test {
namespace {

// Runs the unlzexe command as a separate program and checks its exit status, its exact messages
// and the files it leaves behind. The fixture packs a generated image into a temporary folder
// before each test and keeps the plain form that the command should produce. Status 0 stands for
// success, 1 for an input that is not packed, and 2 for errors and wrong arguments. Tests that
// expect a refusal also check that the output path was left alone.
struct TUnlzexeRun {
  int status = -1;
  std::string output;  // stdout and stderr
};

// Puts the subcommand name in front of the arguments and merges stderr into stdout, so a test can
// compare one string whichever stream a message went to.
TUnlzexeRun RunUnlzexe(const std::vector<std::string>& arguments) {
  TCliRun run;
  run.arguments = {"unlzexe"};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.errorToOutput = true;
  const TCliResult result = RunCli(run);
  return {result.status, result.out};
}

// Gives a readable trace label, for example "--bogus IN OUT" with the real paths in place of the
// last two words.
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
  return text;
}

class TUnlzexeCli : public testing::Test {
 protected:
  void SetUp() override {
    TLzexePackLayout layout;
    layout.version = TLzexeVersion::V091;
    layout.image = MixedImage(30000, 4);
    // Each pair is offset, then segment: the second one points at $0100 * 16 + $10 = $1010, well
    // inside the 30000 bytes.
    layout.relocations = {{0x0002, 0x0000}, {0x0010, 0x0100}};
    packed = PackLzexe(layout).file;
    // The reference comes from unpacking in the test process, so the command must write the same
    // bytes as that helper returns.
    expected = UnpackBytes(packed).file;
    in = dir.Write("KEEN4E.EXE", packed);
    out = dir.File("KEEN4U.EXE");
  }

  TTempDir dir;
  std::vector<std::uint8_t> packed;
  std::vector<std::uint8_t> expected;
  std::string in;
  std::string out;
};

TEST_F(TUnlzexeCli, WritesThePlainExecutable) {
  const TUnlzexeRun run = RunUnlzexe({in, out});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "Unpacked \"" + in +
                            "\" (LZEXE 0.91): load image of 30000 bytes, 2 relocations, written to \"" + out +
                            "\"\n");
  // Compares inside EXPECT_TRUE so that a mismatch does not print some 30000 bytes.
  EXPECT_TRUE(ReadBytes(out) == expected);
}

TEST_F(TUnlzexeCli, NotPackedWritesNothing) {
  TMzLayout plain;
  plain.image = PatternImage(2000);
  const std::string plain_path = dir.Write("PLAIN.EXE", BuildMz(plain));
  const TUnlzexeRun run = RunUnlzexe({plain_path, out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "velkorn-cli unlzexe: \"" + plain_path + "\" is not LZEXE-packed; nothing written\n");
  EXPECT_FALSE(IsFile(out));
}

TEST_F(TUnlzexeCli, ReplacesAnExistingFileOnlyWithOverwrite) {
  dir.Write("KEEN4U.EXE", std::string("keep me"));
  TUnlzexeRun run = RunUnlzexe({in, out});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "velkorn-cli unlzexe: \"" + out + "\" exists; use --overwrite to replace it\n");
  EXPECT_EQ(ReadText(out), "keep me");

  // The option is accepted before the two paths here and after them in the next run.
  run = RunUnlzexe({"--overwrite", in, out});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(ReadBytes(out) == expected);

  // In place: the packed file is read whole before it is replaced.
  run = RunUnlzexe({in, in, "--overwrite"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(ReadBytes(in) == expected);
}

TEST_F(TUnlzexeCli, Errors) {
  std::vector<std::uint8_t> damaged = packed;
  // Cutting the tail leaves the file recognisable as LZEXE 0.91, so the message is about the
  // damage and not about an unpacked input.
  damaged.resize(damaged.size() - 3);  // into the relocation table
  const std::string damaged_path = dir.Write("DAMAGED.EXE", damaged);
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{damaged_path, out},
       "\"" + damaged_path + "\" is packed with LZEXE 0.91 but its relocation table is damaged"},
      {{dir.File("MISSING.EXE"), out}, "cannot read \"" + dir.File("MISSING.EXE") + "\""},
      {{in, dir.File("no/such/dir/OUT.EXE")}, "cannot write \"" + dir.File("no/such/dir/OUT.EXE") + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const TUnlzexeRun run = RunUnlzexe(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "velkorn-cli unlzexe: " + c.message + "\n");
    // Holds across the loop because each case fails and the fixture does not create this file.
    EXPECT_FALSE(IsFile(out));
  }
  // One path too few, one too many and an unknown option all have to print the usage line.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{in}, {in, out, "extra"}, {"--bogus", in, out}}) {
    SCOPED_TRACE(Joined(arguments));
    const TUnlzexeRun run = RunUnlzexe(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("Usage: velkorn-cli unlzexe [--overwrite] IN OUT"), std::string::npos);
  }
}

TEST_F(TUnlzexeCli, HelpNamesTheOptionAndTheExitStatus) {
  const TUnlzexeRun run = RunUnlzexe({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("--overwrite   allow replacing an existing OUT"), std::string::npos);
  EXPECT_NE(run.output.find("1  IN is not LZEXE-packed; nothing was written"), std::string::npos);
}

}  // namespace
}  // namespace velkorn::test
