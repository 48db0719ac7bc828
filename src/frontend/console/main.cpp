// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include "frontend/console/commands.h"
#include "frontend/console/console_platform.h"

// Picks a command by the first argument and gives it the rest; what it returns is the exit status.
// Anything else goes to RunScript whole, the first argument included, so "--help" is read there as
// an option and "mymod.pat" as the script.
int main(int argc, char** argv) {
  const std::vector<std::string> arguments = velkorn::cli::ProgramArguments(argc, argv);
  if (!arguments.empty()) {
    const std::string command = arguments.front();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (command == "check") return velkorn::cli::RunCheck(rest);
    if (command == "play") return velkorn::cli::RunPlay(rest);
    if (command == "unlzexe") return velkorn::cli::RunUnlzexe(rest);
    if (command == "identify") return velkorn::cli::RunIdentify(rest);
    if (command == "catalogue") return velkorn::cli::RunCatalogue(rest);
    if (command == "diff") return velkorn::cli::RunDiff(rest);
  }
  return velkorn::cli::RunScript(arguments);
}
