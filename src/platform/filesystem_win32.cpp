// SPDX-License-Identifier: GPL-3.0-or-later
// The file system on Windows: paths are UTF-8 inside Velkorn and UTF-16 at
// every system call, so names outside the ANSI code page work. Windows itself
// takes "/" and "\" alike and ignores letter case.
#include <cstring>

#include <windows.h>

#include "platform/filesystem.h"
#include "platform/wide_text.h"

namespace velkorn {

namespace {

// Answers the same path questions through the wide Windows calls, widening each path on the way in
// and narrowing names on the way out. The type and size queries share one attribute lookup, which
// fails for an empty path, and then test its flags. PathKey builds on AbsolutePath and folds case,
// so its result is for comparing.
bool Attributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return !path.empty() && ::GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

bool IsRegular(const WIN32_FILE_ATTRIBUTE_DATA& data) {
  return (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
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
  // The size comes in two 32-bit halves; high 1 and low 5 give 4294967296 + 5 = 4294967301.
  // Widening before the shift keeps the high half.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                   data.nFileSizeLow);
}

bool PathExists(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  return Attributes(path, data);
}

std::string UnreadableReason(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!Attributes(path, data)) return std::strerror(ErrnoOf(::GetLastError()));
  // Tested before IsRegular, which also turns down directories and would give the vaguer reason.
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a directory";
  if (!IsRegular(data)) return "not a regular file";
  // Attributes can be had for a file that may not be read, so it is opened for a moment. The share
  // flags let the probe succeed beside another program that is writing the file, if that program
  // shares reading.
  const HANDLE probe = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return std::strerror(ErrnoOf(::GetLastError()));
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
  const HANDLE listing = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                            nullptr, FIND_FIRST_EX_LARGE_FETCH);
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
  // With no buffer the call returns the length needed, counting the terminating null.
  const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring absolute(length, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), length, absolute.data(), nullptr);
  // On success the count leaves out the null and so is below length; a larger one means the result
  // no longer fits, as when the current folder changed between the calls.
  if (written == 0 || written >= length) return path;
  absolute.resize(written);
  return Narrow(absolute);
}

std::string PathKey(const std::string& path) {
  // NTFS and FAT compare names by upper-casing them character by character.
  std::wstring key = Widen(AbsolutePath(path));
  // Upper-cases in place without changing the length, so "c:\Keen.exe" and "C:\KEEN.EXE" get one
  // key.
  if (!key.empty()) ::CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  return Narrow(key);
}

std::string HostSeparators(std::string path) { return path; }

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Both separators count here, so "C:\" gets no second one.
  const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  return separated ? folder + name : folder + "/" + name;
}

}  // namespace velkorn
