// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "run/cli_process.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

TEST(VelkornCliJson, PrintsTheRowsOfTheRunExactly) {
  TTempDir dir;
  // Latin-1 bytes, a tab and a quote in row texts must come out as JSON.
  const std::string script = "caf\xE9 \"x\tq\"\n%VERSION 1.4\n%END\n";
  const std::string path = dir.Write("s.pat", script);
  const std::string output = RunCli({"--json", path}).out;
  EXPECT_EQ(
      output,
      "{\"severity\": 0, \"text\": \"WARNING: unhandled token \\\"caf\xC3\xA9\\\" at line 1 (line is "
      "\\\"caf\xC3\xA9 \\\"x\\tq\\\"\\\")\", \"line\": 1, \"file\": null}\n"
      "{\"severity\": 2, \"text\": \"NOTE: %VERSION check failed at line 2\", \"line\": 2, \"file\": null}\n"
      "{\"severity\": 2, \"text\": \"Found end command. Parsing stopped at line 3\", \"line\": 3, \"file\": "
      "null}\n");

  // The same rows as the desktop program's run of that script.
  TScriptedToolkit toolkit;
  const std::vector<TRow> rows = RunScript(dir, script, toolkit);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (TRow{"NOTE: %VERSION check failed at line 2", 2}));
}

}  // namespace
}  // namespace velkorn::test
