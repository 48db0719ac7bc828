// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstdio>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/private/native_file.h"

namespace velkorn {

// Wraps stdio and POSIX calls so that failure comes back as null, false or an errno value. To
// replace a file, the caller writes to the one CreateTemporaryBeside opens, closes it, and lets
// MoveTemporaryOver rename it onto the target. Each FILE returned belongs to the caller.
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

int SyncFile(std::FILE* file) { return ::fsync(fileno(file)) == 0 ? 0 : errno; }

TTargetKind KindOfTarget(const std::string& path) {
  struct stat info = {};
  // stat follows links, so a link to a regular file counts as that file; a path stat fails on
  // counts as nothing there.
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return TTargetKind::FileOrNothing;
  return S_ISDIR(info.st_mode) ? TTargetKind::Directory : TTargetKind::Other;
}

std::FILE* CreateTemporaryBeside(const std::string& target, std::string& temporary, int& error) {
  // Same folder as target, because rename cannot cross file systems.
  const std::string pattern = target + ".velkorn-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkstemp writes the chosen name over the six X, so it needs a writable, zero-terminated array.
  name.push_back('\0');
  const int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) {
    error = errno;
    return nullptr;
  }
  std::FILE* file = ::fdopen(descriptor, "wb");
  if (!file) {
    // Taken before close and remove, which may change errno.
    error = errno;
    ::close(descriptor);
    std::remove(name.data());
    return nullptr;
  }
  temporary.assign(name.data());
  return file;
}

int MoveTemporaryOver(const std::string& temporary, const std::string& target) {
  // The temporary file was created private; give the result the mode the
  // replaced file had, or the usual mode of a new file.
  struct stat info = {};
  mode_t mode = 0;
  if (::stat(target.c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    // umask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // The mode is set before the rename, so target never shows the private one; if chmod fails,
  // target is not touched.
  const bool moved =
      ::chmod(temporary.c_str(), mode) == 0 && std::rename(temporary.c_str(), target.c_str()) == 0;
  return moved ? 0 : errno;
}

void RemoveFile(const std::string& path) { std::remove(path.c_str()); }

}  // namespace velkorn
