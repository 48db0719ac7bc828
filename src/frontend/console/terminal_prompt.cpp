// SPDX-License-Identifier: GPL-3.0-or-later
// The questions that read the same on every terminal.
#include "frontend/console/terminal_prompt.h"

#include <cstdio>

#include "frontend/console/line_reader.h"
#include "stream/text.h"

namespace velkorn::cli {

// Repeats a yes/no question through ReadTerminalLine until the answer is usable. Blanks around the
// word and its case do not matter, so " yes " counts as YES. Callers must tell nullopt, the end of
// input, from a false that was typed.
std::optional<bool> AskYesNo(const std::string& question, bool default_answer) {
  const std::string prompt = question + (default_answer ? " [Y/n] " : " [y/N] ");
  for (;;) {
    const std::optional<std::string> answer = ReadTerminalLine(prompt);
    if (!answer) return std::nullopt;
    const std::string word = ToUpper(TrimBlanks(*answer));
    if (word.empty()) return default_answer;
    if (word == "Y" || word == "YES") return true;
    if (word == "N" || word == "NO") return false;
    std::fputs("Please answer y or n.\n", stderr);
  }
}

}  // namespace velkorn::cli
