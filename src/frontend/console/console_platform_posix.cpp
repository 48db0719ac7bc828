// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include "frontend/console/console_platform.h"

namespace velkorn::cli {

// Skips the program name, or nothing when argc is 0, and lets isatty alone decide both whether a
// stream is a terminal and whether it gets colour.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool ShowsColor(std::FILE* stream) { return IsTerminal(stream); }

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

}  // namespace velkorn::cli
