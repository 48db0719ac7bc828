// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "run/cli_process.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

TEST(FinishCli, JsonRowsOfASavedAndAnUnsavedFile) {
  TTempDir dir;
  const std::string script =
      dir.Write("s.pat", "%MAKEFILE out.bin 4\n%PATCH 0 $41 $1234W\n%PATCH 1 $5\n%END\n");
  // The path after -o takes the place of the save requester's answer.
  const TCliResult saved = RunCli({"--json", "-o", dir.File("o.bin"), script});
  EXPECT_EQ(
      saved.out,
      "{\"severity\": 0, \"text\": \"Binary reports issue(s) for script line 3:\", \"line\": 3, \"file\": "
      "\"out.bin\"}\n"
      "{\"severity\": 3, \"text\": \"WARNING: Trying to patch offset $1 (=1) to value 5. Offset has already "
      "been patched to $34 (=52 ='4') before\", \"line\": 3, \"file\": \"out.bin\"}\n"
      "{\"severity\": 2, \"text\": \"Found end command. Parsing stopped at line 4.\", \"line\": 4, \"file\": "
      "\"out.bin\"}\n"
      "{\"severity\": 2, \"text\": \"4 Byte(s) accessed, 4 Byte(s) modified in \\\"out.bin\\\". (mod ratio "
      ">= "
      "100.00%)\", \"line\": 4, \"file\": \"out.bin\"}\n"
      "{\"severity\": 0, \"text\": \"WARNING: The patch at line 2 is partially overwritten by the patch at "
      "line 3\", \"line\": 2, \"file\": \"out.bin\"}\n"
      "{\"severity\": 2, \"text\": \"Patched file was saved to \\\"" +
          InJson(dir.File("o.bin")) + "\\\"\", \"line\": 4, \"file\": \"out.bin\"}\n");
  EXPECT_EQ(saved.status, 0);
  EXPECT_EQ(ReadBytes(dir.File("o.bin")), (std::vector<std::uint8_t>{0x41, 0x05, 0x12, 0}));

  // Without -o nothing answers the save requester: the file is not saved.
  const TCliResult unsaved = RunCli({"--json", "--no-overlap-check", script});
  EXPECT_NE(unsaved.out.find("{\"severity\": 1, \"text\": \"Patched file was NOT saved\", \"line\": 4, "
                             "\"file\": \"out.bin\"}\n"),
            std::string::npos)
      << unsaved.out;
  // An unsaved file makes the exit status 1, even though the script itself ran to its end.
  EXPECT_EQ(unsaved.status, 1);
}

}  // namespace
}  // namespace velkorn::test
