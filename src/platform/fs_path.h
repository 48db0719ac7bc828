// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// std::filesystem paths from and to Velkorn's UTF-8 strings. A path made
// from a plain std::string, or its string(), means the ANSI code page on
// Windows and mangles every other name; these keep UTF-8 on every system.

#include <filesystem>
#include <string>

namespace velkorn {

inline std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace velkorn
