// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Counts in the catalogue ("known versions", "hint[n].lines") say how many
// numbered keys follow. A user's patcher.ini is outside data: a count no
// release could have would make every reader of it loop for billions of
// steps, so it is refused where it is read.

#include <cstdint>
#include <string>

namespace velkorn {

class TIniParser;

// Far above any release (the catalogued games have a few dozen levels).
inline constexpr std::int32_t MaxCatalogueCount = 4096;

struct TCatalogueCount {
  std::int32_t count = 0;
  // Set when the value was above MaxCatalogueCount; count is then 0.
  bool bad = false;
};

TCatalogueCount ReadCatalogueCount(const TIniParser& ini, const std::string& section, const std::string& key);

// The error row of a refused count.
std::string BadCatalogueCountText(const TIniParser& ini, const std::string& section, const std::string& key);

}  // namespace velkorn
