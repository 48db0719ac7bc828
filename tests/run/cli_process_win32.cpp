// SPDX-License-Identifier: GPL-3.0-or-later
// velkorn-cli.exe started as Windows starts a console program: one command
// line, standard handles on files, an environment block of its own.
#include <map>
#include <stdexcept>

#include <windows.h>

#include "platform/wide_text.h"
#include "run/cli_process.h"
#include "support/temp_dir.h"

namespace velkorn::test {

namespace {

constexpr DWORD PatienceMs = 60000;

// velkorn-cli.exe is built beside the test program.
std::wstring CliPath() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
  std::wstring path(buffer, length);
  // The separator is kept: C:\t\tests.exe becomes C:\t\velkorn-cli.exe. Without any separator,
  // npos + 1 is 0 and only the program name is left.
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"velkorn-cli.exe";
}

// One argument as CommandLineToArgvW reads it back: in quotes, with the
// backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote. For a\"b one backslash was counted, so 1 * 2 +
    // 1 = 3 are written and then the quote, which reads back as one backslash and a literal quote.
    // Before any other character the count is unchanged.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// The test's environment with the run's changes, as a block of
// NAME=VALUE strings. Windows takes names without regard to case.
std::wstring EnvironmentBlock(const TCliRun& run) {
  // With this order a change to PATH replaces an inherited Path instead of adding a second
  // variable, and the finished block is sorted without regard to case.
  struct TFold {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
      return _wcsicmp(a.c_str(), b.c_str()) < 0;
    }
  };
  std::map<std::wstring, std::wstring, TFold> variables;
  wchar_t* strings = ::GetEnvironmentStringsW();
  // The strings lie one after another, each with its own zero; an empty string ends the list.
  for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
    const std::wstring text = entry;
    // Starting at 1 skips a leading "=", so "=C:=C:\dir" is split into the name "=C:" and the
    // value "C:\dir".
    const std::size_t equals = text.find(L'=', 1);  // "=C:=C:\..." starts with "="
    if (equals != std::wstring::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  ::FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : run.environment) {
    if (value) {
      variables[Widen(name)] = Widen(*value);
    } else {
      variables.erase(Widen(name));
    }
  }
  std::wstring block;
  for (const auto& [name, value] : variables) block += name + L"=" + value + L'\0';
  // The additional zero marks the end of the whole block.
  return block + L'\0';
}

HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition) {
  // TRUE makes the handle inheritable; without it the child could not use the handle passed as its
  // standard stream.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const HANDLE handle = ::CreateFileW(Widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  return handle;
}

}  // namespace

TCliResult RunCli(const TCliRun& run) {
  const TStreamFiles files(run.input);
  const HANDLE in_handle = Inheritable(files.input, GENERIC_READ, OPEN_EXISTING);
  const HANDLE out_handle = Inheritable(files.out, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err_handle =
      run.errorToOutput ? out_handle : Inheritable(files.err, GENERIC_WRITE, CREATE_ALWAYS);

  const std::wstring program = CliPath();
  // The command line must begin with the program itself, as the child takes the first item for its
  // own name.
  std::wstring command_line = Quoted(program);
  for (const std::string& argument : run.arguments) command_line += L" " + Quoted(Widen(argument));
  std::wstring environment = EnvironmentBlock(run);
  const std::wstring directory = Widen(run.directory);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_handle;
  startup.hStdOutput = out_handle;
  startup.hStdError = err_handle;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, so it gets a buffer that can be changed. The
  // Unicode flag is required because the environment block consists of wide characters.
  const BOOL started = ::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                                        directory.empty() ? nullptr : directory.c_str(), &startup, &process);
  ::CloseHandle(in_handle);
  ::CloseHandle(out_handle);
  // With errorToOutput both names stand for one handle, which may be closed only once. All are
  // closed before the check below, so a failed start leaves none open.
  if (err_handle != out_handle) ::CloseHandle(err_handle);
  if (!started) throw std::runtime_error("cannot start velkorn-cli.exe");

  int status = -1;
  if (::WaitForSingleObject(process.hProcess, PatienceMs) == WAIT_OBJECT_0) {
    DWORD code = 0;
    // Codes above the range of int turn negative: 0xC0000005, an access violation, becomes
    // -1073741819. After a timeout status stays -1, whatever code TerminateProcess sets.
    if (::GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
  } else {
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return files.Result(status, run.errorToOutput);
}

}  // namespace velkorn::test
