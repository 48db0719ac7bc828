// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/wait.h>

#include <cstdio>

#include "support/host_shell.h"

namespace velkorn::test {

// Runs command lines through popen and hands back their output and exit status.
bool HasHostShell() { return true; }

const char* NoHostShellReason() { return ""; }

int RunShell(const std::string& command, std::string* output) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  // Output is read to its end even when the caller wants none, so the child does not stall on a
  // full pipe while pclose waits.
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
    if (output) output->append(buffer, got);
  }
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velkorn::test
