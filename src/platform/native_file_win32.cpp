// SPDX-License-Identifier: GPL-3.0-or-later
// The files behind the streams on Windows: opened with the wide API and
// handed to the C library as binary std::FILE streams.
#include <cerrno>
#include <random>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/filesystem.h"
#include "platform/private/native_file.h"
#include "platform/wide_text.h"

namespace velkorn {

namespace {

// Opens files by handle, then wraps the handle in a descriptor and that in a FILE, so one fclose
// releases all three. Each wrapping step takes over ownership: when one fails, FileOfHandle has
// already closed what it was given, and its callers must not close the handle again. A replacement
// is written to the file from CreateTemporaryBeside, closed, and moved over the target by
// MoveTemporaryOver.
std::FILE* FileOfHandle(HANDLE handle, int flags, const char* mode) {
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (descriptor < 0) {
    ::CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = ::_fdopen(descriptor, mode);
  if (!file) ::_close(descriptor);
  return file;
}

}  // namespace

std::FILE* OpenFileForReading(const std::string& path, std::int64_t& size) {
  if (!IsFile(path)) return nullptr;
  // Sharing writes lets a file be read while another program holds it open for writing. Deleting
  // is not shared, so the file cannot be removed or renamed while this handle is open.
  const HANDLE handle = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER length = {};
  if (!::GetFileSizeEx(handle, &length)) {
    ::CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = FileOfHandle(handle, _O_RDONLY, "rb");
  // Set only on success; after a null return size is as the caller left it.
  if (file) size = static_cast<std::int64_t>(length.QuadPart);
  return file;
}

std::FILE* OpenFileForWriting(const std::string& path) {
  if (path.empty()) return nullptr;
  // Others may read the file while it is written, but no second writer gets in. CREATE_ALWAYS
  // empties an existing file.
  const HANDLE handle = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return FileOfHandle(handle, 0, "wb");
}

bool SeekFile(std::FILE* file, std::int64_t position) { return ::_fseeki64(file, position, SEEK_SET) == 0; }

// Reaches only what the system already has: bytes still in the C library's buffer need an fflush
// first.
int SyncFile(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  return ::FlushFileBuffers(handle) ? 0 : ErrnoOf(::GetLastError());
}

TTargetKind KindOfTarget(const std::string& path) {
  if (IsDirectory(path)) return TTargetKind::Directory;
  if (PathExists(path) && !IsFile(path)) return TTargetKind::Other;
  return TTargetKind::FileOrNothing;
}

std::FILE* CreateTemporaryBeside(const std::string& target, std::string& temporary, int& error) {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::minstd_rand random(seed());
  // Both bounds are included. The array holds 36 characters and a closing zero, so its size is 37
  // and the last usable index is 35.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
  // Lets the loop start. Only a name already taken leads to another try, at most 100 in all; a
  // different error ends the loop and is what the caller gets. error means something only when
  // null is returned.
  error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    std::string name = target + ".velkorn-";
    for (int i = 0; i < 6; ++i) name += Letters[pick(random)];
    // No sharing: nobody else opens it while it is being written.
    const HANDLE handle = ::CreateFileW(Widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      error = ErrnoOf(::GetLastError());
      continue;
    }
    std::FILE* file = FileOfHandle(handle, 0, "wb");
    if (!file) {
      // The handle is closed by now, so the empty file can be deleted. EIO stands in when errno is
      // 0, so a failure never reads as success.
      error = errno != 0 ? errno : EIO;
      ::DeleteFileW(Widen(name).c_str());
      return nullptr;
    }
    temporary = name;
    return file;
  }
  return nullptr;
}

int MoveTemporaryOver(const std::string& temporary, const std::string& target) {
  // The new file takes the access rights of its folder, as any new file
  // there would; a read-only target refuses the move and stays as it is.
  const bool moved = ::MoveFileExW(Widen(temporary).c_str(), Widen(target).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  return moved ? 0 : ErrnoOf(::GetLastError());
}

void RemoveFile(const std::string& path) {
  if (!path.empty()) ::DeleteFileW(Widen(path).c_str());
}

}  // namespace velkorn
