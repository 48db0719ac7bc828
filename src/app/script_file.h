// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What is checked before a file is run as a patch script, and what is said
// of how it was read.

#include <string>

#include "platform/text_file.h"

namespace velkorn {

// Why the file is no script text, as the words after its quoted path, or ""
// when it is (or cannot be opened, which UnreadableReason tells):
//   looks like an executable or binary file, not a patch script
//     (it starts with "MZ" or "ZM", or a zero byte stands in its first 4 KB,
//     after any byte-order mark: the game's executable given in place of the
//     script is an easy slip, and its bytes would only turn into one
//     puzzling unhandled-token warning)
//   is UTF-16 text with characters beyond Latin-1; save it as ...
//   is UTF-16 text that ends in the middle of a character; save it as ...
std::string NotScriptText(const std::string& path);

// The error row of a script that cannot be run, or "" when it can:
//   ERROR: cannot open patch script "PATH" (REASON)
//   ERROR: "PATH" NotScriptText
std::string ScriptRefusal(const std::string& path);

// The same for the console programs, which say it after their own name
// rather than as a row, or "" when the script can be run:
//   cannot read patch script "PATH": REASON
//   "PATH" NotScriptText
std::string ScriptArgumentProblem(const std::string& path);

// What is said of a script read through a byte-order mark, "" for none:
//   "PATH" starts with a UTF-8 byte-order mark; it was skipped
//   "PATH" is UTF-16 text (little-endian); it was read as Latin-1
std::string ScriptMarkNote(const std::string& path, TByteOrderMark mark);

}  // namespace velkorn
