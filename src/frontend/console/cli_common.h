// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the commands of velkorn-cli that run a script share: reading their
// options, the usage error, colour, and the check of the script argument.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velkorn::cli {

struct TOption {
  const char* name = "";  // the long name, without "--"
  char letter = 0;        // the short letter, 0 for none
  bool takesValue = false;
};

// Called for each option with its long name and value ("" for none); returns
// an exit status to end the program with (after --help, say), or nullopt to
// read on.
using TOptionHandler = std::function<std::optional<int>(const std::string& name, const std::string& value)>;

// Reads the options in any order before, between and after the operands, up
// to "--". Returns the operands, or the exit status to end with: 2 after a
// usage error, which is printed here (an unknown option, a missing or an
// empty value).
std::variant<std::vector<std::string>, int> ReadOptions(const std::string& program,
                                                        const std::vector<std::string>& arguments,
                                                        const std::vector<TOption>& options,
                                                        const TOptionHandler& handle);

// Prints "PROGRAM: MESSAGE" and the pointer to --help on standard error;
// returns 2.
int UsageError(const std::string& program, const std::string& message);

// Colour on the stream the rows go to: not with --no-color, not when
// NO_COLOR is set, only on a terminal.
bool UseColor(bool no_color_option, std::FILE* rows);

// Checks the script argument: 0 when it can be run; otherwise says why on
// standard error ("cannot read patch script", "looks like an executable or
// binary file") and returns 2.
int CheckScriptArgument(const std::string& program, const std::string& script);

}  // namespace velkorn::cli
