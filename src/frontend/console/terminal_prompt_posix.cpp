// SPDX-License-Identifier: GPL-3.0-or-later
// The questions on a POSIX terminal, with readline: the path is put on the
// line to be edited, and Tab completes file names.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

// readline's header needs stdio first.
#include <readline/history.h>
#include <readline/readline.h>

#include "frontend/console/line_reader.h"
#include "frontend/console/terminal_prompt.h"
#include "stream/text.h"

namespace velkorn::cli {

namespace {

const std::string* prefill = nullptr;

int InsertPrefill() {
  if (prefill) rl_insert_text(prefill->c_str());
  return 0;
}

// File-name completion as readline does it, but without the blank it puts
// after a completed name: the answer is a path, not the word of a command.
char** CompletePath(const char*, int, int) {
  rl_completion_append_character = '\0';
  return nullptr;
}

void SetUpReadline() {
  static bool done = false;
  if (done) return;
  done = true;
  rl_readline_name = "velkorn-cli";
  rl_instream = stdin;
  rl_outstream = stderr;
  rl_startup_hook = InsertPrefill;
  rl_attempted_completion_function = CompletePath;
}

// One line from the terminal, nullopt at the end of input.
std::optional<std::string> ReadLine(const std::string& prompt, const std::string& initial) {
  SetUpReadline();
  std::fflush(stdout);
  prefill = &initial;
  const std::unique_ptr<char, decltype(&std::free)> line(readline(prompt.c_str()), &std::free);
  prefill = nullptr;
  if (!line) {
    std::fputc('\n', stderr);
    return std::nullopt;
  }
  return std::string(line.get());
}

}  // namespace

bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

std::optional<std::string> AskPath(const std::string& prompt, const std::string& initial) {
  std::optional<std::string> answer = ReadLine(prompt + " ", initial);
  if (!answer || TrimBlanks(*answer).empty()) return std::nullopt;
  add_history(answer->c_str());
  return answer;
}

std::optional<std::string> ReadTerminalLine(const std::string& prompt) { return ReadLine(prompt, ""); }

}  // namespace velkorn::cli
