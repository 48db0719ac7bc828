// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/filesystem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <sys/stat.h>

namespace velkorn {

// Answers questions about paths with POSIX calls and builds absolute or joined names. The queries
// ask the system afresh each time and keep no state, so an answer can be out of date by the time
// it is used. Apart from PathExists, the stat-based ones follow links.
bool IsFile(const std::string& path) {
  struct stat info = {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat info = {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::int64_t FileSize(const std::string& path) {
  struct stat info = {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

bool PathExists(const std::string& path) {
  struct stat info = {};
  // lstat looks at the link itself, so a link whose target is gone still counts.
  return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

std::string UnreadableReason(const std::string& path) {
  struct stat info = {};
  if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return "it is a directory";
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  // stat needs no read permission on the file, so only a real open shows whether it can be read.
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) return std::strerror(errno);
  std::fclose(probe);
  return "";
}

std::vector<std::string> ListDirectory(const std::string& directory) {
  std::vector<std::string> names;
  if (directory.empty()) return names;
  DIR* listing = ::opendir(directory.c_str());
  if (!listing) return names;
  while (const dirent* entry = ::readdir(listing)) names.emplace_back(entry->d_name);
  ::closedir(listing);
  return names;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  // Works on the text alone: in /home/a, "x/../y" becomes "/home/a/y" without looking at x or
  // resolving links.
  return absolute.lexically_normal().string();
}

// Letter case is kept, so "A.TXT" and "a.txt" have different keys.
std::string PathKey(const std::string& path) { return AbsolutePath(path); }

std::string HostSeparators(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  const bool separated = !folder.empty() && folder.back() == '/';
  return separated ? folder + name : folder + "/" + name;
}

}  // namespace velkorn
