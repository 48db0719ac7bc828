// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/catalogue_count.h"

#include "catalogue/ini_parser.h"
#include "stream/format.h"

namespace velkorn {

// Reads a catalogue count, turning one above MaxCatalogueCount into 0 with `bad` set.
// BadCatalogueCountText reads the raw value again, as the refused count no longer holds it.
TCatalogueCount ReadCatalogueCount(const TIniParser& ini, const std::string& section,
                                   const std::string& key) {
  const std::int32_t value = ini.GetInt(section, key, 0);
  if (value > MaxCatalogueCount) return {0, true};
  // 4096 itself is accepted; negative values pass unmarked.
  return {value, false};
}

std::string BadCatalogueCountText(const TIniParser& ini, const std::string& section, const std::string& key) {
  return "ERROR: bad catalogue value " + FormatHexDec(ini.GetInt(section, key, 0)) + " of \"" + key +
         "\" in section [" + section + "] (more than " + std::to_string(MaxCatalogueCount) +
         "), counted as 0";
}

}  // namespace velkorn
