// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The copy of a game folder that play runs a script in. Folders and regular
// files are copied; a linked file as the file it names, always inside the
// copy; linked folders are not followed, so the copy cannot go on forever.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velkorn::cli {

struct TCopyEntry {
  std::filesystem::path relative;  // inside the game folder
  bool folder = false;
};

// What the copy takes, found before anything is copied.
struct TCopyPlan {
  std::vector<TCopyEntry> entries;  // a folder before what it holds
  std::uintmax_t bytes = 0;         // of the files; counting stops past the limit
  // Lines for standard error: the dangling links and linked folders left out.
  std::vector<std::string> skipped;
  // Why nothing is copied (a loop of links, a folder that cannot be read);
  // "" when the plan can be carried out.
  std::string refusal;
};

TCopyPlan PlanCopy(const std::filesystem::path& game, std::uintmax_t limit_bytes);

// Copies what the plan names from the game folder into `copy`, which exists.
// Returns why it failed, naming the file (and, on a full disk, the space the
// copy needs); "" when it is done, or when an interrupt stopped it.
std::string CopyGame(const TCopyPlan& plan, const std::filesystem::path& game,
                     const std::filesystem::path& copy);

}  // namespace velkorn::cli
