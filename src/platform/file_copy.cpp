// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/filesystem.h"
#include "platform/private/native_file.h"

namespace velkorn {

namespace {

constexpr std::size_t ChunkBytes = 64 * 1024;

// The errno value of the failure just seen; one that the system did not name
// (a Windows call) counts as an input/output error.
int LastError() { return errno != 0 ? errno : EIO; }

}  // namespace

int CopyFileBytes(const std::string& from, const std::string& to) {
  errno = 0;
  std::int64_t size = 0;
  std::FILE* input = OpenFileForReading(from, size);
  if (!input) return LastError();
  errno = 0;
  std::FILE* output = OpenFileForWriting(to);
  if (!output) {
    const int error = LastError();
    std::fclose(input);
    return error;
  }
  std::vector<char> buffer(ChunkBytes);
  int error = 0;
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), input);
    if (got == 0) {
      if (std::ferror(input)) error = LastError();
      break;
    }
    errno = 0;
    if (std::fwrite(buffer.data(), 1, got, output) != got) {
      error = LastError();
      break;
    }
  }
  std::fclose(input);
  errno = 0;
  if (std::fclose(output) != 0 && error == 0) error = LastError();
  if (error != 0) RemoveFile(to);
  return error;
}

}  // namespace velkorn
