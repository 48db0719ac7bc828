#include "platform/filesystem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool PathExists(const std::string& path) {
  struct stat info = {};
  return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

std::string UnreadableReason(const std::string& path) {
  struct stat info = {};
  if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return "it is a directory";
  if (!S_ISREG(info.st_mode)) return "not a regular file";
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
  return absolute.lexically_normal().string();
}

std::string PathKey(const std::string& path) { return AbsolutePath(path); }

std::FILE* OpenFileForReading(const std::string& path, std::int64_t& size) {
  struct stat info = {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file) size = static_cast<std::int64_t>(info.st_size);
  return file;
}

std::FILE* OpenFileForWriting(const std::string& path) {
  return path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
}

bool SeekFile(std::FILE* file, std::int64_t position) {
  return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool SyncFile(std::FILE* file) { return ::fsync(fileno(file)) == 0; }

std::FILE* CreateTemporaryBeside(const std::string& target, std::string& temporary) {
  struct stat info = {};
  if (target.empty() || (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))) return nullptr;
  std::string pattern = target + ".velkorn-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) return nullptr;
  std::FILE* file = ::fdopen(descriptor, "wb");
  if (!file) {
    ::close(descriptor);
    std::remove(name.data());
    return nullptr;
  }
  temporary.assign(name.data());
  return file;
}

bool MoveTemporaryOver(const std::string& temporary, const std::string& target) {
  // The temporary file was created private; give the result the mode the
  // replaced file had, or the usual mode of a new file.
  struct stat info = {};
  mode_t mode = 0;
  if (::stat(target.c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  return ::chmod(temporary.c_str(), mode) == 0 && std::rename(temporary.c_str(), target.c_str()) == 0;
}

bool RemoveFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

}  // namespace velkorn
