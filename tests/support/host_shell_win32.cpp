// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/host_shell.h"

namespace velkorn::test {

// Answers for a build without a shell: RunShell fails with -1 and leaves the output string as it
// was.
bool HasHostShell() { return false; }

const char* NoHostShellReason() {
  return "the Windows build runs under Wine, which starts no Linux tools (the Linux build runs them)";
}

int RunShell(const std::string&, std::string*) { return -1; }

}  // namespace velkorn::test
