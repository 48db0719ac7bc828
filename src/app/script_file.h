// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What is checked before a file is run as a patch script.

#include <string>

namespace velkorn {

// True when the file holds an executable or binary data rather than script
// text: it starts with "MZ" or "ZM", or a zero byte stands in its first 4 KB.
// Giving the game's executable in place of the script is an easy slip, and
// its bytes would only turn into one puzzling unhandled-token warning.
bool LooksLikeBinary(const std::string& path);

// The error row of a script that cannot be run, or "" when it can:
//   ERROR: cannot open patch script "PATH" (REASON)
//   ERROR: "PATH" looks like an executable or binary file, not a patch script
std::string ScriptRefusal(const std::string& path);

// The same for the console programs, which say it after their own name
// rather than as a row, or "" when the script can be run:
//   cannot read patch script "PATH": REASON
//   "PATH" looks like an executable or binary file, not a patch script
std::string ScriptArgumentProblem(const std::string& path);

}  // namespace velkorn
