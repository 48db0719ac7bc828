// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wide_text.h"

#include <cerrno>

#include <windows.h>

namespace velkorn {

// Converts text between UTF-8 and UTF-16 and maps system error codes to errno values. Both
// conversions call the system twice, first without a buffer to learn the length, then to fill a
// string of that size. Widen falls back to Latin-1 when the first call fails, whereas Narrow
// returns an empty string.
std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The flag makes malformed UTF-8 yield 0 instead of replacement characters, and that 0 selects
  // the fallback: a lone byte E9 becomes U+00E9.
  int wide_length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (wide_length > 0) {
    std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), wide_length);
    return wide;
  }
  std::wstring latin1;
  latin1.reserve(text.size());
  // Without the step through unsigned char, a signed 0xE9 would widen to 0xFFE9.
  for (const char c : text) latin1.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return latin1;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int narrow_length =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (narrow_length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(narrow_length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), narrow_length, nullptr, nullptr);
  return narrow;
}

// Several codes share one errno value, so the exact system code cannot be recovered from the
// result.
int ErrnoOf(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
  }
}

}  // namespace velkorn
