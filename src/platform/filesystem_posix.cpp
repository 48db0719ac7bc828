#include "platform/filesystem.h"

#include <filesystem>

#include <dirent.h>
#include <sys/stat.h>

namespace velkorn {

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
  return absolute.lexically_normal().string();
}

namespace {
std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }
}  // namespace

std::string DirectoryPart(const std::string& path) {
  const std::size_t at = LastSeparator(path);
  if (at == std::string::npos) return "";
  if (at == 0) return path.substr(0, 1);
  return path.substr(0, at);
}

std::string StripDirectory(const std::string& path) {
  const std::size_t at = LastSeparator(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string StripExtension(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t separator = LastSeparator(name);
  if (dot == std::string::npos || dot == 0 || (separator != std::string::npos && dot < separator)) return name;
  return name.substr(0, dot);
}

}  // namespace velkorn
