// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace velkorn {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info = {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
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

int RunAndWait(const std::vector<std::string>& arguments, const std::string& folder, std::string& why) {
  if (arguments.empty()) {
    why = "no program given";
    return -1;
  }
  std::vector<std::string> storage = arguments;
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The child reports a failed chdir or exec through this pipe; it closes
  // on a successful exec, so an empty read means the program runs.
  int report[2] = {-1, -1};
  if (::pipe(report) != 0) {
    why = std::strerror(errno);
    return -1;
  }
  ::fcntl(report[1], F_SETFD, FD_CLOEXEC);
  const pid_t child = ::fork();
  if (child < 0) {
    why = std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return -1;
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
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof error)) {
    why = std::strerror(error);
    return -1;
  }
  if (!WIFEXITED(status)) {
    why = WIFSIGNALED(status) ? std::string("ended by signal ") + std::to_string(WTERMSIG(status))
                              : "did not end normally";
    return -1;
  }
  return WEXITSTATUS(status);
}

}  // namespace velkorn
