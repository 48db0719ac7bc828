// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system calls beneath the file streams, once per operating system
// (native_file_posix.cpp, native_file_win32.cpp). Failures are told as errno
// values, so the streams give the same reasons everywhere. Not for use
// outside src/platform/.

#include <cstdint>
#include <cstdio>
#include <string>

namespace velkorn {

// An existing regular file opened for reading (binary), with its size; null
// otherwise.
std::FILE* OpenFileForReading(const std::string& path, std::int64_t& size);
// A file created or truncated for writing (binary); null when that fails.
std::FILE* OpenFileForWriting(const std::string& path);
bool SeekFile(std::FILE* file, std::int64_t position);
// Pushes what the system buffers for the file to the disk: 0, or the errno
// value of the failure.
int SyncFile(std::FILE* file);

enum class TTargetKind { FileOrNothing, Directory, Other };
// What is at the path a replacement is to be written to.
TTargetKind KindOfTarget(const std::string& path);
// A new file beside target, that nobody else may open, for writing its
// replacement; its name goes to temporary. Null when it cannot be created,
// with the errno value in error.
std::FILE* CreateTemporaryBeside(const std::string& target, std::string& temporary, int& error);
// Puts the closed temporary file in the place of target in one step, with
// the access rights a file there should have: 0, or the errno value of the
// failure, when target is as it was and temporary still there.
int MoveTemporaryOver(const std::string& temporary, const std::string& target);
void RemoveFile(const std::string& path);

}  // namespace velkorn
