// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/filesystem.h"

namespace velkorn {

// Names the first obstacle to reading a path, or returns an empty string once a trial open
// succeeds.
std::string WhyUnreadable(const std::string& path) {
  if (path.empty()) return "no path given";
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) return error.message();
  if (std::filesystem::is_directory(status)) return "it is a directory";
  if (!std::filesystem::is_regular_file(status)) return "not a regular file";
  // The file type says nothing about access rights, so a real open decides, and errno is read
  // straight after it.
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) return std::strerror(errno);
  std::fclose(probe);
  return "";
}

}  // namespace velkorn
