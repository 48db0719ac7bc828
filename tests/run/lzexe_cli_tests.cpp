#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "platform/filesystem.h"
#include "support/temp_dir.h"
#include "unit/lzexe/lzexe_test_helpers.h"

namespace velkorn::test {
namespace {

struct TCliRun {
  int status = -1;
  std::string output;  // stdout and stderr
};

TCliRun RunUnlzexe(const std::string& arguments) {
  TCliRun run;
  const std::string command = std::string(VELKORN_CLI_PATH) + " unlzexe " + arguments + " 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, got);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Q(const std::string& path) { return "'" + path + "'"; }

class TUnlzexeCli : public testing::Test {
 protected:
  void SetUp() override {
    TLzexePackLayout layout;
    layout.version = TLzexeVersion::V091;
    layout.image = MixedImage(30000, 4);
    layout.relocations = {{0x0002, 0x0000}, {0x0010, 0x0100}};
    packed = PackLzexe(layout).file;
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
  const TCliRun run = RunUnlzexe(Q(in) + " " + Q(out));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "Unpacked \"" + in + "\" (LZEXE 0.91): load image of 30000 bytes, 2 relocations, written to \"" +
                            out + "\"\n");
  EXPECT_TRUE(ReadBytes(out) == expected);
}

TEST_F(TUnlzexeCli, NotPackedWritesNothing) {
  TMzLayout plain;
  plain.image = PatternImage(2000);
  const std::string plain_path = dir.Write("PLAIN.EXE", BuildMz(plain));
  const TCliRun run = RunUnlzexe(Q(plain_path) + " " + Q(out));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "velkorn-cli unlzexe: \"" + plain_path + "\" is not LZEXE-packed; nothing written\n");
  EXPECT_FALSE(IsFile(out));
}

TEST_F(TUnlzexeCli, ReplacesAnExistingFileOnlyWithOverwrite) {
  dir.Write("KEEN4U.EXE", std::string("keep me"));
  TCliRun run = RunUnlzexe(Q(in) + " " + Q(out));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "velkorn-cli unlzexe: \"" + out + "\" exists; use --overwrite to replace it\n");
  EXPECT_EQ(ReadText(out), "keep me");

  run = RunUnlzexe("--overwrite " + Q(in) + " " + Q(out));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(ReadBytes(out) == expected);

  // In place: the packed file is read whole before it is replaced.
  run = RunUnlzexe(Q(in) + " " + Q(in) + " --overwrite");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(ReadBytes(in) == expected);
}

TEST_F(TUnlzexeCli, Errors) {
  std::vector<std::uint8_t> damaged = packed;
  damaged.resize(damaged.size() - 3);  // into the relocation table
  const std::string damaged_path = dir.Write("DAMAGED.EXE", damaged);
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {Q(damaged_path) + " " + Q(out),
       "\"" + damaged_path + "\" is packed with LZEXE 0.91 but its relocation table is damaged"},
      {Q(dir.File("MISSING.EXE")) + " " + Q(out), "cannot read \"" + dir.File("MISSING.EXE") + "\""},
      {Q(in) + " " + Q(dir.File("no/such/dir/OUT.EXE")), "cannot write \"" + dir.File("no/such/dir/OUT.EXE") + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const TCliRun run = RunUnlzexe(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "velkorn-cli unlzexe: " + c.message + "\n");
    EXPECT_FALSE(IsFile(out));
  }
  for (const std::string& arguments : {Q(in), Q(in) + " " + Q(out) + " extra", "--bogus " + Q(in) + " " + Q(out)}) {
    SCOPED_TRACE(arguments);
    const TCliRun run = RunUnlzexe(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("Usage: velkorn-cli unlzexe [--overwrite] IN OUT"), std::string::npos);
  }
}

TEST_F(TUnlzexeCli, HelpNamesTheOptionAndTheExitStatus) {
  const TCliRun run = RunUnlzexe("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("--overwrite   allow replacing an existing OUT"), std::string::npos);
  EXPECT_NE(run.output.find("1  IN is not LZEXE-packed; nothing was written"), std::string::npos);
}

}  // namespace
}  // namespace velkorn::test
