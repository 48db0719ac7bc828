// SPDX-License-Identifier: GPL-3.0-or-later
// velkorn-cli under node: emscripten takes every standard stream for a
// terminal, so the WebAssembly build never colours its rows and holds them
// until each command is done, as into a file.
#include "frontend/console/console_platform.h"

namespace velkorn::cli {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool ShowsColor(std::FILE*) { return false; }

bool IsTerminal(std::FILE*) { return false; }

}  // namespace velkorn::cli
