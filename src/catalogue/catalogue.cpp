// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/catalogue.h"

#include "catalogue/catalogue_count.h"
#include "stream/text.h"

namespace velkorn {

// Loads the catalogue of games and answers which releases it lists. LoadCatalogue hands each
// caller a parser of its own, made from a built-in one that is parsed once. FindReleases walks the
// numbered version keys of an extension and compares the image size with that in each release's
// section; IdentifyReleases asks it for one match per extension. Counts are read through
// ReadCatalogueCount, which keeps these loops short.
std::shared_ptr<TIniParser> LoadCatalogue() {
  // The built-in text is parsed once a process: it was most of the start-up
  // of a short run.
  static const TIniParser builtin = [] {
    TIniParser parsed;
    parsed.LoadIniFile("incbin::patcher.ini", true);
    return parsed;
  }();
  // The copy shares the parsed content; the user's file, when there is one,
  // makes it a copy of its own as it is merged.
  auto ini = std::make_shared<TIniParser>(builtin);
  // Loaded second, so that the user's values replace the built-in ones.
  ini->LoadIniFile("patcher.ini", false);
  return ini;
}

std::vector<TRelease> FindReleases(const TIniParser& ini, const std::string& ext, std::int32_t image_bytes,
                                   std::size_t most) {
  std::vector<TRelease> releases;
  const std::int32_t count = ReadCatalogueCount(ini, ext, "known versions").count;
  for (std::int32_t i = 0; i < count && releases.size() < most; ++i) {
    std::string version = ini.GetString(ext, "version[" + std::to_string(i) + "]", "");
    // For extension CK4, a "version[0]" of "1.4" leads to the section "CK4::1.4".
    std::string section = ext + "::" + version;
    // A section without an exesize reads as 0 and so matches no image of another size.
    if (ini.GetInt(section, "exesize", 0) == image_bytes)
      releases.push_back({std::move(version), std::move(section)});
  }
  return releases;
}

std::vector<TIdentifiedRelease> IdentifyReleases(const TIniParser& ini, std::int32_t image_bytes) {
  std::vector<TIdentifiedRelease> identified;
  for (const std::string& section : ini.GetSections()) {
    std::string exefile = ini.GetString(section, "exefile", "");
    // Sections that name no file pattern are not ones %EXT can take.
    if (exefile.empty()) continue;
    std::vector<TRelease> releases = FindReleases(ini, section, image_bytes, 1);
    if (releases.empty()) continue;
    identified.push_back({ToUpper(section), std::move(exefile), std::move(releases.front())});
  }
  return identified;
}

std::vector<std::string> ReleaseVersions(const TIniParser& ini, const std::string& ext) {
  std::vector<std::string> versions;
  const std::int32_t count = ReadCatalogueCount(ini, ext, "known versions").count;
  // A missing key still adds an empty string, so entry i of the result belongs to "version[i]".
  for (std::int32_t i = 0; i < count; ++i)
    versions.push_back(ini.GetString(ext, "version[" + std::to_string(i) + "]", ""));
  return versions;
}

std::string NotFoundText(const std::string& name) {
  // A name with a wildcard, such as KEEN4*.EXE, is worded as "no file matches", a plain one as "no
  // file".
  return std::string(name.find_first_of("*?") != std::string::npos ? "no file matches " : "no file ") + "\"" +
         name + "\" in the current folder or next to the script";
}

std::string UnknownReleaseText(const std::string& ext, std::int32_t image_bytes) {
  // Starts with a space because callers append it directly to the quoted file name.
  return " has a load image of " + std::to_string(image_bytes) + " bytes, which is no release of " + ext +
         " in the catalogue";
}

}  // namespace velkorn
