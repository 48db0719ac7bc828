// SPDX-License-Identifier: GPL-3.0-or-later
// velkorn.exe: the desktop program on Windows. One argument, the patch
// script (a script dropped on the program in Explorer arrives as that
// argument); without it the script is picked in a requester.

#include "frontend/win32/win32_api.h"

#include <string>
#include <vector>

#include "app/entry.h"
#include "app/licence.h"
#include "frontend/win32/win32_toolkit.h"
#include "platform/wide_text.h"

namespace {

// A windowed program has no console of its own: the text goes to the
// console it was started from, or to the file or pipe its output goes to,
// and into a box when there is neither.
void ShowText(const std::string& text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if ((!output || output == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    output = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  DWORD mode = 0, written = 0;
  if (output && output != INVALID_HANDLE_VALUE) {
    if (GetConsoleMode(output, &mode)) {
      const std::wstring wide = velkorn::Widen(text);
      if (WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) return;
    } else if (WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
      return;
    }
  }
  MessageBoxW(nullptr, velkorn::Widen(text).c_str(), L"velkorn", MB_OK | MB_ICONINFORMATION);
}

// The arguments after the program name, as UTF-8.
std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int index = 1; index < count; ++index) arguments.push_back(velkorn::Narrow(wide[index]));
  LocalFree(wide);
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/, int /*show*/) {
  const std::vector<std::string> arguments = Arguments();
  if (arguments.size() == 1) {
    const std::string& option = arguments[0];
    if (option == "-h" || option == "--help" || option == "/?") {
      ShowText(velkorn::DesktopUsageText);
      return 0;
    }
    if (option == "--version") {
      velkorn::StartUp();
      ShowText(velkorn::ApplicationTitle() + "\n" + velkorn::LicenceNotice);
      return 0;
    }
  }
  velkorn::win32::TWin32Toolkit toolkit;
  return velkorn::RunProgram(arguments, toolkit);
}
