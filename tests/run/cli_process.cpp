// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/cli_process.h"

namespace velkorn::test {

TCliResult RunCli(const std::vector<std::string>& arguments, const std::string& directory) {
  TCliRun run;
  run.arguments = arguments;
  run.directory = directory;
  return RunCli(run);
}

}  // namespace velkorn::test
