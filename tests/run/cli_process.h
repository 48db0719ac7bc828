// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the built velkorn-cli as a user would: with its standard input fed
// from a text (not a terminal), or on a pseudo-terminal for the questions it
// asks there (POSIX only: a Windows console cannot be driven that way).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace velkorn::test {

struct TCliRun {
  std::vector<std::string> arguments;
  std::string directory;  // working directory; "" = the test's own
  // Variables set (or, without a value, removed) in the program's environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  std::string input;           // standard input, a plain file
  bool errorToOutput = false;  // standard error into the same file as standard output
};

struct TCliResult {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

TCliResult RunCli(const TCliRun& run);  // once per system, in cli_process_*.cpp

// For the RunCli of each system: the files the program's standard streams
// use, in a folder of their own.
struct TStreamFiles {
  explicit TStreamFiles(const std::string& input_text);
  TCliResult Result(int status, bool error_to_output) const;
  TTempDir folder;
  std::string input;
  std::string out;
  std::string err;
};
// The common case: arguments, and the working directory ("" = the test's own).
TCliResult RunCli(const std::vector<std::string>& arguments, const std::string& directory = "");

// velkorn-cli started and left running, in a process group of its own, for
// a test that sends it signals (POSIX only). Its standard streams are files,
// as with RunCli; the destructor kills what is still running.
class TCliChild {
 public:
  explicit TCliChild(const TCliRun& run);
  ~TCliChild();
  TCliChild(const TCliChild&) = delete;
  TCliChild& operator=(const TCliChild&) = delete;

  int Pid() const { return child; }
  // Waits until it ends; status -1 when that takes longer than a generous
  // time (it is then killed).
  TCliResult Wait();

 private:
  TStreamFiles files;
  int child = -1;
};

// velkorn-cli with standard input, output and error on a pseudo-terminal.
// Every wait gives up after a generous time, so a program that hangs fails
// the test instead of stopping the suite.
class TPtySession {
 public:
  explicit TPtySession(const TCliRun& run);
  ~TPtySession();
  TPtySession(const TPtySession&) = delete;
  TPtySession& operator=(const TPtySession&) = delete;

  // Reads until the output after the previous match contains text; false when
  // the program ends or falls silent first.
  bool Expect(const std::string& text);
  void Send(const std::string& keys);
  // Reads everything up to the end and returns the exit status.
  int Wait();
  // Everything the program wrote so far.
  const std::string& Transcript() const { return transcript; }

 private:
  bool ReadSome(int timeout_ms);

  int master = -1;
  int child = -1;
  int status = -1;
  std::string transcript;
  std::size_t matched = 0;
};

}  // namespace velkorn::test
