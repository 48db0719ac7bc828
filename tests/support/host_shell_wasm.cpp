// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/host_shell.h"

namespace velkorn::test {

// Reports that no shell exists, and RunShell answers -1 without running anything or touching the
// output string.
bool HasHostShell() { return false; }

const char* NoHostShellReason() {
  return "the WebAssembly build runs under node, where a program starts no shell (the Linux build runs them)";
}

int RunShell(const std::string&, std::string*) { return -1; }

}  // namespace velkorn::test
