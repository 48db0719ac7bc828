// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/console/folder_paths.h"

#include <algorithm>
#include <system_error>

#include "platform/fs_path.h"

namespace velkorn::cli {

namespace fs = std::filesystem;

// Makes a path comparable and tests containment part by part, so "/copyX/A" is not inside "/copy".
// IsInside never looks at the disk, so links and ".." must be resolved in both its arguments
// beforehand.
fs::path ResolveFolders(const std::string& path) {
  std::error_code error;
  const fs::path normal = fs::absolute(FsPath(path), error).lexically_normal();
  // "dir/" has no last part to keep, so all of it is resolved.
  if (!normal.has_filename()) return fs::weakly_canonical(normal, error);
  return fs::weakly_canonical(normal.parent_path(), error) / normal.filename();
}

bool IsInside(const fs::path& path, const fs::path& folder) {
  const auto [folder_end, path_end] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  // "/copy/" ends in an empty part that "/copy/A.EXE" does not have.
  const bool folder_done =
      folder_end == folder.end() || (folder_end->empty() && std::next(folder_end) == folder.end());
  return folder_done && path_end != path.end();
}

}  // namespace velkorn::cli
