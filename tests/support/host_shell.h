// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Programs of the machine the tests run on (DOSBox, python3), started through
// its shell. The Windows build runs under Wine, which cannot start the Linux
// tools: there HasHostShell() is false and the tests that need them skip.

#include <string>

namespace velkorn::test {

bool HasHostShell();
// Why there is none, for the skip message; "" where there is one.
const char* NoHostShellReason();
// Runs the command line; its standard output goes to output when given.
// Returns the exit status, -1 when it did not exit normally or could not run.
int RunShell(const std::string& command, std::string* output = nullptr);

}  // namespace velkorn::test
