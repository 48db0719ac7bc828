// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/cli_process.h"

namespace velkorn::test {

// Members are initialised in the order of their declaration, so folder has to stay first: the
// other three take their paths from it. Only stdin is written here.
TStreamFiles::TStreamFiles(const std::string& input_text)
    : input(folder.Write("stdin", input_text)), out(folder.File("stdout")), err(folder.File("stderr")) {}

TCliResult TStreamFiles::Result(int status, bool error_to_output) const {
  return {status, ReadText(out), error_to_output ? std::string() : ReadText(err)};
}

TCliResult RunCli(const std::vector<std::string>& arguments, const std::string& directory) {
  TCliRun run;
  run.arguments = arguments;
  run.directory = directory;
  return RunCli(run);
}

}  // namespace velkorn::test
