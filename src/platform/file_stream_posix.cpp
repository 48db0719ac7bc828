// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/private/file_stream.h"

#include <string>

#include <sys/stat.h>

#include "platform/private/file_stream_posix.h"

namespace velkorn {

// Opens a path as a buffered stream with stdio, or gives null on failure.
TStreamPtr OpenFile(const std::string& path, TOpenMode mode) {
  if (path.empty()) return nullptr;
  if (mode == TOpenMode::Read) {
    struct stat info = {};
    // Checked before fopen, which could open a directory for reading or wait on a pipe.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    return std::make_shared<TFileStream>(file, mode, static_cast<std::int64_t>(info.st_size));
  }
  // "wb" empties an existing file at once, so the size starts at 0.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  return std::make_shared<TFileStream>(file, mode, 0);
}

}  // namespace velkorn
