// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/win32/win32_api.h"

#include "frontend/win32/wide_text.h"

namespace velkorn::win32 {

namespace {

std::wstring Convert(std::string_view text, DWORD flags) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int wide_length = MultiByteToWideChar(CP_UTF8, flags, text.data(), length, nullptr, 0);
  if (wide_length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_UTF8, flags, text.data(), length, wide.data(), wide_length);
  return wide;
}

}  // namespace

std::wstring Widen(std::string_view text) { return Convert(text, 0); }

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int narrow_length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (narrow_length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(narrow_length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), narrow_length, nullptr, nullptr);
  return narrow;
}

std::wstring DecodeRowText(std::string_view text) {
  if (text.empty()) return {};
  std::wstring wide = Convert(text, MB_ERR_INVALID_CHARS);
  if (!wide.empty()) return wide;
  // Not UTF-8: Latin-1, whose bytes are the first 256 code points.
  wide.reserve(text.size());
  for (const char byte : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
  return wide;
}

}  // namespace velkorn::win32
