// SPDX-License-Identifier: GPL-3.0-or-later
// The WebAssembly velkorn-cli asks nothing: there is no line editor
// (readline) for WebAssembly, so every requester that no option answers
// counts as cancelled, as it does without a terminal elsewhere.
#include "frontend/console/line_reader.h"
#include "frontend/console/terminal_prompt.h"

namespace velkorn::cli {

bool StdinIsTerminal() { return false; }

std::optional<std::string> AskPath(const std::string&, const std::string&) { return std::nullopt; }

std::optional<std::string> ReadTerminalLine(const std::string&) { return std::nullopt; }

}  // namespace velkorn::cli
