// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run/cli_process.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

// Names outside ASCII, and outside any one code page (Latin, Greek and
// Chinese letters together), reach the file system as they were given: the
// script's folder, -o and the rows that name them.
TEST(VelkornCliNames, PathsOutsideAsciiWorkAsGiven) {
  TTempDir dir;
  const std::string folder_name = "M\u00f6d \u03a9 \u6a21";
  const std::string script =
      dir.Write(folder_name + "/s.pat", "%MAKEFILE out.bin 2\n%PATCH 0 $41 $42\n%END\n");
  const std::string output = dir.File(folder_name + "/\u00e9t\u00e9.bin");
  const TCliResult run = RunCli({"-o", output, script});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ReadBytes(output), (std::vector<std::uint8_t>{0x41, 0x42}));
  EXPECT_NE(run.out.find("note: Patched file was saved to \"" + output + "\"\n"), std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace velkorn::test
