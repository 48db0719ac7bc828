// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/interrupt.h"

namespace velkorn {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info = {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// How long a program asked to end at an interrupt gets before it is killed.
constexpr int GraceMs = 3000;
constexpr int PollMs = 50;

// Waits for the child; returns its wait status, or -1 when an interrupt came
// and it was stopped. The wait looks at the interrupt count every few
// milliseconds (a signal cuts the sleep short), so no interrupt that comes
// just before a blocking wait can be missed.
int WaitStoppingAtInterrupt(pid_t child) {
  bool asked = false;
  bool killed = false;
  int asked_ms = 0;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return asked ? -1 : status;
    if (done < 0 && errno != EINTR) return asked ? -1 : status;
    if (!asked && InterruptCount() > 0) {
      ::kill(child, SIGTERM);
      asked = true;
    }
    if (asked && !killed && (InterruptCount() > 1 || asked_ms >= GraceMs)) {
      ::kill(child, SIGKILL);
      killed = true;
    }
    const timespec pause = {0, PollMs * 1000000L};
    ::nanosleep(&pause, nullptr);
    if (asked) asked_ms += PollMs;
  }
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : "";
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end == start ? "." : folders.substr(start, end - start);
    if (const std::string candidate = folder + "/" + name; IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

TProgramResult RunAndWait(const std::vector<std::string>& arguments, const std::string& folder) {
  if (arguments.empty()) return {TProgramEnd::NotStarted, 0, "no program given"};
  std::vector<std::string> storage = arguments;
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The child reports a failed chdir or exec through this pipe; it closes
  // on a successful exec, so an empty read means the program runs.
  int report[2] = {-1, -1};
  if (::pipe(report) != 0) return {TProgramEnd::NotStarted, 0, std::strerror(errno)};
  ::fcntl(report[1], F_SETFD, FD_CLOEXEC);
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return {TProgramEnd::NotStarted, 0, std::strerror(error)};
  }
  if (child == 0) {
    ::close(report[0]);
    if (folder.empty() || ::chdir(folder.c_str()) == 0) ::execv(argv[0], argv.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  int error = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  const int status = WaitStoppingAtInterrupt(child);
  if (got == static_cast<ssize_t>(sizeof error)) return {TProgramEnd::NotStarted, 0, std::strerror(error)};
  if (status < 0) return {TProgramEnd::Stopped, 0, ""};
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = ::strsignal(signal);
    return {TProgramEnd::Signal, signal, name ? name : ""};
  }
  return {TProgramEnd::Exited, WIFEXITED(status) ? WEXITSTATUS(status) : 0, ""};
}

}  // namespace velkorn
