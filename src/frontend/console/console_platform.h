// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What velkorn-cli needs from the system it runs on, beside the file system:
// its arguments and the kind of console it writes to.

#include <cstdio>
#include <string>
#include <vector>

namespace velkorn::cli {

// Sets up the standard streams (on Windows: UTF-8 console output, and bytes
// written as they are, "\n" not turned into "\r\n") and returns the
// program's arguments after its name, as UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// True when the stream (standard output or error) is a terminal that shows
// ANSI colours.
bool ShowsColor(std::FILE* stream);

// True when the stream (standard output or error) is a terminal: a person
// reads it as it comes.
bool IsTerminal(std::FILE* stream);

}  // namespace velkorn::cli
