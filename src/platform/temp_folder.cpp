// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/filesystem.h"
#include "platform/fs_path.h"

namespace velkorn {

std::string MakeTempFolder(const std::string& prefix, std::string& why) {
  std::error_code error;
  // A relative TMPDIR would name another folder once the caller changes
  // its current folder.
  const std::filesystem::path named = std::filesystem::temp_directory_path(error);
  const std::filesystem::path base = error ? named : std::filesystem::absolute(named, error);
  if (error) {
    why = error.message();
    return "";
  }
  std::random_device seed;
  std::mt19937 random(seed());
  constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 8; ++i) name += Letters[random() % (sizeof Letters - 1)];
    const std::filesystem::path folder = base / name;
    // create_directory fails on an existing name, so the folder is new.
    if (std::filesystem::create_directory(folder, error)) {
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
      return Utf8(folder);
    }
    if (error && error != std::errc::file_exists) {
      why = error.message();
      return "";
    }
  }
  why = "no free name";
  return "";
}

}  // namespace velkorn
