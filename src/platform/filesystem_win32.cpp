// SPDX-License-Identifier: GPL-3.0-or-later
// The file system on Windows: paths are UTF-8 inside Velkorn and UTF-16 at
// every system call, so names outside the ANSI code page work. Windows itself
// takes "/" and "\" alike and ignores letter case.
#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/filesystem.h"
#include "platform/wide_text.h"

namespace velkorn {

namespace {

bool Attributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return !path.empty() && ::GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

bool IsRegular(const WIN32_FILE_ATTRIBUTE_DATA& data) {
  return (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// The C library's words for the usual reasons, so messages read as on Linux.
std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return std::strerror(EACCES);
    default: return std::strerror(EIO);
  }
}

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

bool IsFile(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  return Attributes(path, data) && IsRegular(data);
}

bool IsDirectory(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  return Attributes(path, data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!Attributes(path, data) || !IsRegular(data)) return -1;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool PathExists(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  return Attributes(path, data);
}

std::string UnreadableReason(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!Attributes(path, data)) return ErrorText(::GetLastError());
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a directory";
  if (!IsRegular(data)) return "not a regular file";
  const HANDLE probe = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return ErrorText(::GetLastError());
  ::CloseHandle(probe);
  return "";
}

std::vector<std::string> ListDirectory(const std::string& directory) {
  std::vector<std::string> names;
  if (directory.empty()) return names;
  std::wstring pattern = Widen(directory);
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry = {};
  const HANDLE listing =
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (listing == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(Narrow(entry.cFileName));
  } while (::FindNextFileW(listing, &entry));
  ::FindClose(listing);
  return names;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  const std::wstring wide = Widen(path);
  const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring absolute(length, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), length, absolute.data(), nullptr);
  if (written == 0 || written >= length) return path;
  absolute.resize(written);
  return Narrow(absolute);
}

std::string PathKey(const std::string& path) {
  // NTFS and FAT compare names by upper-casing them character by character.
  std::wstring key = Widen(AbsolutePath(path));
  if (!key.empty()) ::CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  return Narrow(key);
}

std::FILE* OpenFileForReading(const std::string& path, std::int64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!Attributes(path, data) || !IsRegular(data)) return nullptr;
  const HANDLE handle = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER length = {};
  if (!::GetFileSizeEx(handle, &length)) {
    ::CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = FileOfHandle(handle, _O_RDONLY, "rb");
  if (file) size = static_cast<std::int64_t>(length.QuadPart);
  return file;
}

std::FILE* OpenFileForWriting(const std::string& path) {
  if (path.empty()) return nullptr;
  const HANDLE handle = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return FileOfHandle(handle, 0, "wb");
}

bool SeekFile(std::FILE* file, std::int64_t position) { return ::_fseeki64(file, position, SEEK_SET) == 0; }

bool SyncFile(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle) != 0;
}

std::FILE* CreateTemporaryBeside(const std::string& target, std::string& temporary) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (target.empty() || (Attributes(target, data) && !IsRegular(data))) return nullptr;
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::minstd_rand random(seed());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = target + ".velkorn-";
    for (int i = 0; i < 6; ++i) name += Letters[pick(random)];
    // Nobody else may open it while it is being written.
    const HANDLE handle =
        ::CreateFileW(Widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS || ::GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return nullptr;
    }
    std::FILE* file = FileOfHandle(handle, 0, "wb");
    if (!file) {
      ::DeleteFileW(Widen(name).c_str());
      return nullptr;
    }
    temporary = name;
    return file;
  }
  return nullptr;
}

bool MoveTemporaryOver(const std::string& temporary, const std::string& target) {
  // The new file takes the access rights of its folder, as any new file
  // there would; a read-only target is refused and stays as it is.
  return ::MoveFileExW(Widen(temporary).c_str(), Widen(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const std::string& path) { return !path.empty() && ::DeleteFileW(Widen(path).c_str()) != 0; }

}  // namespace velkorn
