// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Paths of play's copy of the game folder: where a file lies, and whether it
// lies inside a folder.

#include <filesystem>
#include <string>

namespace velkorn::cli {

// The absolute path with its folders resolved (links, "..") and its last
// part as it stands: a linked file in the game folder is a file of the game
// folder, wherever the link points.
std::filesystem::path ResolveFolders(const std::string& path);

// True when path lies inside folder (not when it is the folder itself).
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace velkorn::cli
