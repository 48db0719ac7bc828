// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/private/file_stream.h"

#include <string>

#include "platform/private/buffered_file_stream.h"
#include "platform/private/native_file.h"

namespace velkorn {

// Opens a path as a buffered stream through the native file helpers; an empty path or a failed
// open gives null. Reading passes on the size found at opening, while writing starts from size 0.
TStreamPtr OpenFile(const std::string& path, TOpenMode mode) {
  if (path.empty()) return nullptr;
  if (mode == TOpenMode::Read) {
    std::int64_t size = 0;
    std::FILE* file = OpenFileForReading(path, size);
    if (!file) return nullptr;
    return std::make_shared<TFileStream>(file, mode, size);
  }
  std::FILE* file = OpenFileForWriting(path);
  if (!file) return nullptr;
  return std::make_shared<TFileStream>(file, mode, 0);
}

}  // namespace velkorn
