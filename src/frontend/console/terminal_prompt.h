// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Questions on the terminal for requesters that no option answers. Only used
// when standard input is a terminal; the questions are written to standard
// error so that standard output carries nothing but the log.

#include <optional>
#include <string>

namespace velkorn::cli {

// True when standard input is a terminal, so that someone can answer.
bool StdinIsTerminal();

// Asks for a path on one editable line that starts out holding initial: Enter
// takes what the line holds, an empty line or the end of input (Ctrl-D)
// cancels. Tab completes file names.
std::optional<std::string> AskPath(const std::string& prompt, const std::string& initial);

// Asks a yes/no question until it gets an answer; Enter alone gives
// default_answer. The end of input gives no answer (nullopt).
std::optional<bool> AskYesNo(const std::string& question, bool default_answer);

}  // namespace velkorn::cli
