// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system's own way to read one answer on the terminal, beneath the
// questions of terminal_prompt.h.

#include <optional>
#include <string>

namespace velkorn::cli {

// One line typed after the prompt (written to standard error), without its
// line end; nullopt at the end of input.
std::optional<std::string> ReadTerminalLine(const std::string& prompt);

}  // namespace velkorn::cli
