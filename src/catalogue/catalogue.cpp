// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/catalogue.h"

#include "catalogue/catalogue_count.h"

namespace velkorn {

std::shared_ptr<TIniParser> LoadCatalogue() {
  auto ini = std::make_shared<TIniParser>();
  ini->LoadIniFile("incbin::patcher.ini", true);
  ini->LoadIniFile("patcher.ini", false);
  return ini;
}

std::vector<TRelease> FindReleases(TIniParser& ini, const std::string& ext, std::int32_t image_bytes,
                                   std::size_t most) {
  std::vector<TRelease> releases;
  const std::int32_t count = ReadCatalogueCount(ini, ext, "known versions").count;
  for (std::int32_t i = 0; i < count && releases.size() < most; ++i) {
    std::string version = ini.GetString(ext, "version[" + std::to_string(i) + "]", "");
    std::string section = ext + "::" + version;
    if (ini.GetInt(section, "exesize", 0) == image_bytes)
      releases.push_back({std::move(version), std::move(section)});
  }
  return releases;
}

}  // namespace velkorn
