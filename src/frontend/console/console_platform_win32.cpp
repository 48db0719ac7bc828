// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "frontend/console/console_platform.h"
#include "platform/wide_text.h"

namespace velkorn::cli {

std::vector<std::string> ProgramArguments(int, char**) {
  // Rows are UTF-8 (or Latin-1 turned into UTF-8); the console shows them
  // right only in that code page. The bytes go out as on Linux, so a log
  // piped into a file is the same on both.
  ::SetConsoleOutputCP(CP_UTF8);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);

  // The narrow argv is in the ANSI code page and loses every other name:
  // split the wide command line instead.
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(velkorn::Narrow(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

namespace {

HANDLE HandleOf(std::FILE* stream) { return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream))); }

}  // namespace

bool IsTerminal(std::FILE* stream) {
  DWORD mode = 0;
  return ::GetConsoleMode(HandleOf(stream), &mode) != 0;
}

namespace {

// Wine's console takes the escape-sequence mode but prints the sequences as
// text; its ntdll is the one that exports wine_get_version.
bool RunsUnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

bool ShowsColor(std::FILE* stream) {
  const HANDLE out = HandleOf(stream);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || !::GetConsoleMode(out, &mode) || RunsUnderWine()) return false;
  // Consoles before Windows 10 do not take escape sequences: no colour there.
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace velkorn::cli
