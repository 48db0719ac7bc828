// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/temp_dir.h"

namespace velkorn::test {

namespace {

constexpr int PatienceMs = 20000;

// In the child: environment, directory, then the program. Never returns.
[[noreturn]] void ExecCli(const TCliRun& run) {
  // A test run in the background ignores SIGINT, which the program would
  // inherit.
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  for (const auto& [name, value] : run.environment) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  // Status 126 means the preparation failed and 127 that the program could not be started. _exit
  // is used so that the forked copy of the test does not flush the parent's buffers or run its
  // exit handlers.
  if (!run.directory.empty() && ::chdir(run.directory.c_str()) != 0) ::_exit(126);
  // storage must be complete before pointers into it are taken, since growing it could move the
  // strings. It also has to live until execv.
  std::vector<std::string> storage = {VELKORN_CLI_PATH};
  storage.insert(storage.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(VELKORN_CLI_PATH, argv.data());
  ::_exit(127);
}

// A program ended by a signal has no exit status and gives -1.
int ExitStatus(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

// Starts the program with its standard streams on the files.
pid_t StartCli(const TCliRun& run, const TStreamFiles& files, bool own_group) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The new group gets the child's own number, which is why a signal to -pid reaches it and
    // whatever it starts, but not the test program.
    if (own_group) ::setpgid(0, 0);
    // The files are opened before ExecCli changes the directory, so their paths are not affected
    // by run.directory.
    const int in_fd = ::open(files.input.c_str(), O_RDONLY);
    // When errors go to the output, both streams share this one descriptor and so one file
    // position; neither overwrites the other's text.
    const int out_fd = ::open(files.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(files.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) ::_exit(126);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(run.errorToOutput ? out_fd : err_fd, 2);
    ExecCli(run);
  }
  // Set on both sides, so that a signal to the group right after the start
  // finds it.
  if (own_group) ::setpgid(pid, pid);
  return pid;
}

}  // namespace

TCliResult RunCli(const TCliRun& run) {
  const TStreamFiles files(run.input);
  const pid_t pid = StartCli(run, files, false);
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  return files.Result(ExitStatus(wait_status), run.errorToOutput);
}

TCliChild::TCliChild(const TCliRun& run) : files(run.input) { child = StartCli(run, files, true); }

// Kills the whole group, so an emulator started by the program ends too, then collects the child
// so that no zombie remains. After a successful Wait child is -1 and nothing is sent.
TCliChild::~TCliChild() {
  if (child > 0) {
    ::kill(-child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
}

TCliResult TCliChild::Wait() {
  int wait_status = 0;
  for (int waited_ms = 0; waited_ms < PatienceMs; waited_ms += 10) {
    if (::waitpid(child, &wait_status, WNOHANG) == child) {
      // The number may be reused once the process has been collected, so the destructor must not
      // signal it any more.
      child = -1;
      return files.Result(ExitStatus(wait_status), false);
    }
    ::usleep(10000);
  }
  return files.Result(-1, false);
}

TPtySession::TPtySession(const TCliRun& run) {
  // Wide enough that no prompt wraps.
  winsize size = {};
  size.ws_row = 40;
  size.ws_col = 250;
  // The child gets the terminal as its standard input, output and error; the parent keeps the
  // master side, through which it types and reads.
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) ExecCli(run);
  child = pid;
}

TPtySession::~TPtySession() {
  if (child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  if (master >= 0) ::close(master);
}

// Gives false on silence for timeout_ms, on an error and at the end of the output alike; callers
// cannot tell these apart.
bool TPtySession::ReadSome(int timeout_ms) {
  pollfd wait_for = {master, POLLIN, 0};
  if (::poll(&wait_for, 1, timeout_ms) <= 0) return false;
  char buffer[4096];
  const ssize_t got = ::read(master, buffer, sizeof buffer);
  if (got <= 0) return false;  // EIO once the program has closed the terminal
  transcript.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool TPtySession::Expect(const std::string& text) {
  for (;;) {
    // The search starts at the end of the last match, not at the newest bytes, so a text that
    // arrives split over two reads is still found.
    const std::size_t at = transcript.find(text, matched);
    if (at != std::string::npos) {
      matched = at + text.size();
      return true;
    }
    if (!ReadSome(PatienceMs)) return false;
  }
}

void TPtySession::Send(const std::string& keys) {
  if (::write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("write to the terminal failed");
  }
}

int TPtySession::Wait() {
  // The output is drained before waiting, because a program that writes to a full terminal buffer
  // would block and never exit.
  while (ReadSome(PatienceMs)) {
  }
  int wait_status = 0;
  for (int waited_ms = 0; waited_ms < PatienceMs; waited_ms += 10) {
    if (::waitpid(child, &wait_status, WNOHANG) == child) {
      child = -1;
      return status = ExitStatus(wait_status);
    }
    ::usleep(10000);
  }
  return -1;  // still running: the destructor ends it
}

}  // namespace velkorn::test
