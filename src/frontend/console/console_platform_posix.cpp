// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include "frontend/console/console_platform.h"

namespace velkorn::cli {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool StdoutShowsColor() { return ::isatty(STDOUT_FILENO) == 1; }

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace velkorn::cli
