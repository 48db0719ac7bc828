// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a program on Windows: the argument vector becomes one command
// line quoted the way the C runtime splits it again, and no shell reads it.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "platform/filesystem.h"
#include "platform/interrupt.h"
#include "platform/process.h"
#include "platform/wide_text.h"

namespace velkorn {

namespace {

// One argument as the C runtime's command-line splitter reads it back:
// quotes around it, backslashes doubled only where a quote follows them.
std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++backslashes;
      ++i;
    }
    if (i == argument.size()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[i] == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted += argument[i];
  }
  return quoted + L"\"";
}

// How long a program gets to end by itself after an interrupt.
constexpr DWORD GraceMs = 3000;
constexpr DWORD PollMs = 50;

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find_first_of("/\\") != std::string::npos) return IsFile(name) ? name : "";
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(';', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    for (const char* suffix : {"", ".exe"}) {
      const std::string candidate = folder + "\\" + name + suffix;
      if (!folder.empty() && IsFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return "";
}

TProgramResult RunAndWait(const std::vector<std::string>& arguments, const std::string& folder) {
  if (arguments.empty()) return {TProgramEnd::NotStarted, 0, "no program given"};
  std::wstring command_line;
  for (const std::string& argument : arguments) {
    if (!command_line.empty()) command_line += L' ';
    command_line += QuoteArgument(Widen(argument));
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const std::wstring program = Widen(arguments[0]);
  const std::wstring directory = Widen(folder);
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : directory.c_str(), &startup, &process)) {
    return {TProgramEnd::NotStarted, 0, std::strerror(ErrnoOf(::GetLastError()))};
  }
  // A Ctrl-C on the console reaches the program too, which then ends by
  // itself; one that does not is ended a few seconds later, or at once at
  // the next Ctrl-C.
  bool asked = false;
  bool ended = false;
  DWORD asked_ms = 0;
  while (::WaitForSingleObject(process.hProcess, PollMs) == WAIT_TIMEOUT) {
    if (!asked && InterruptCount() > 0) asked = true;
    if (asked && !ended && (InterruptCount() > 1 || asked_ms >= GraceMs)) {
      ::TerminateProcess(process.hProcess, 1);
      ended = true;
    }
    if (asked) asked_ms += PollMs;
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  if (asked || InterruptCount() > 0) return {TProgramEnd::Stopped, 0, ""};
  return {TProgramEnd::Exited, static_cast<int>(status), ""};
}

}  // namespace velkorn
