// SPDX-License-Identifier: GPL-3.0-or-later
// The questions on a Windows console. A console line cannot be handed out
// pre-filled, so the path is shown in brackets: Enter alone keeps it, "-"
// cancels, anything else is the answer. Lines are read as UTF-16 and kept
// as UTF-8, so any name can be typed.
#include <cstdio>

#include <windows.h>

#include "frontend/console/line_reader.h"
#include "frontend/console/terminal_prompt.h"
#include "platform/wide_text.h"
#include "stream/text.h"

namespace velkorn::cli {

namespace {

HANDLE Input() { return ::GetStdHandle(STD_INPUT_HANDLE); }

void WritePrompt(const std::string& prompt) {
  std::fflush(stdout);
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (error != INVALID_HANDLE_VALUE && ::GetConsoleMode(error, &mode)) {
    const std::wstring wide = velkorn::Widen(prompt);
    DWORD written = 0;
    ::WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

bool StdinIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(Input(), &mode) != 0;
}

std::optional<std::string> ReadTerminalLine(const std::string& prompt) {
  WritePrompt(prompt);
  std::wstring line;
  for (;;) {
    wchar_t buffer[256];
    DWORD got = 0;
    if (!::ReadConsoleW(Input(), buffer, 256, &got, nullptr) || got == 0) break;
    line.append(buffer, got);
    if (line.back() == L'\n') break;
  }
  // Ctrl-Z at the start of a line is the console's end of input.
  if (line.empty() || line.front() == L'\x1a') {
    std::fputc('\n', stderr);
    return std::nullopt;
  }
  while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
  return velkorn::Narrow(line);
}

std::optional<std::string> AskPath(const std::string& prompt, const std::string& initial) {
  const std::string shown = initial.empty() ? prompt + " " : prompt + " [" + initial + "] ";
  const std::optional<std::string> answer = ReadTerminalLine(shown);
  if (!answer) return std::nullopt;
  const std::string typed = TrimBlanks(*answer);
  if (typed == "-") return std::nullopt;
  if (typed.empty()) {
    if (initial.empty()) return std::nullopt;
    return initial;
  }
  return typed;
}

}  // namespace velkorn::cli
