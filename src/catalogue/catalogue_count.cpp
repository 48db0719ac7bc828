// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/catalogue_count.h"

#include "app/patcher.h"
#include "catalogue/ini_parser.h"
#include "stream/format.h"

namespace velkorn {

TCatalogueCount ReadCatalogueCount(TIniParser& ini, const std::string& section, const std::string& key) {
  const std::int32_t value = ini.GetInt(section, key, 0);
  if (value > MaxCatalogueCount) return {0, true};
  return {value, false};
}

std::string BadCatalogueCountText(TIniParser& ini, const std::string& section, const std::string& key) {
  return "ERROR: bad catalogue value " + FormatHexDec(ini.GetInt(section, key, 0)) + " of \"" + key +
         "\" in section [" + section + "] (more than " + std::to_string(MaxCatalogueCount) +
         "), counted as 0";
}

std::int32_t TPatcher::CatalogueCount(const std::string& section, const std::string& key) {
  const TCatalogueCount read = ReadCatalogueCount(*ini, section, key);
  // Once a run: the same count is read again for every candidate and command.
  if (read.bad && reported_counts.insert(section + "\n" + key).second) {
    HandleIssue(BadCatalogueCountText(*ini, section, key), TSeverity::Error);
  }
  return read.count;
}

}  // namespace velkorn
