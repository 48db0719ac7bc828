// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace velkorn {
namespace {

// Checks that FindReleases looks up releases by executable size, and that LoadCatalogue lays a
// patcher.ini from the current directory over the built-in catalogue. Versions flattens each
// release to "version in section", so one comparison covers both fields and the order.
std::vector<std::string> Versions(const std::vector<TRelease>& releases) {
  std::vector<std::string> versions;
  for (const TRelease& release : releases) versions.push_back(release.version + " in " + release.section);
  return versions;
}

TEST(FindReleases, ListsTheReleasesOfASizeInCatalogueOrder) {
  TIniParser ini;
  ini.Init();
  ini.SetIniValue("GAM", "known versions", "3");
  ini.SetIniValue("GAM", "version[0]", "1.0");
  ini.SetIniValue("GAM", "version[1]", "1.1");
  ini.SetIniValue("GAM", "version[2]", "2.0");
  ini.SetIniValue("GAM::1.0", "exesize", "1000");
  ini.SetIniValue("GAM::1.1", "exesize", "2000");
  // Hexadecimal for 1000, so 2.0 shares its size with 1.0. OTH has that size too, but must not
  // show up in a search of GAM.
  ini.SetIniValue("GAM::2.0", "exesize", "$3E8");
  ini.SetIniValue("OTH", "known versions", "1");
  ini.SetIniValue("OTH", "version[0]", "1.0");
  ini.SetIniValue("OTH::1.0", "exesize", "1000");

  EXPECT_EQ(Versions(FindReleases(ini, "GAM", 1000)),
            (std::vector<std::string>{"1.0 in GAM::1.0", "2.0 in GAM::2.0"}));
  // The last argument caps the number of releases returned.
  EXPECT_EQ(Versions(FindReleases(ini, "GAM", 1000, 1)), std::vector<std::string>{"1.0 in GAM::1.0"});
  // The look-up ignores case, but the section name is built from the extension as the caller wrote
  // it.
  EXPECT_EQ(Versions(FindReleases(ini, "gam", 2000)), std::vector<std::string>{"1.1 in gam::1.1"});
  EXPECT_TRUE(FindReleases(ini, "GAM", 3000).empty());
  EXPECT_TRUE(FindReleases(ini, "NONE", 1000).empty());
}

TEST(LoadCatalogue, MergesThePatcherIniOfTheCurrentDirectoryOverTheBuiltInOne) {
  // Loaded before the directory changes, so that it can serve as the reference for the merged
  // catalogue.
  const auto builtin = LoadCatalogue();
  const std::int32_t releases = builtin->GetInt("CK4", "known versions", 0);
  ASSERT_GT(releases, 0);
  test::TTempDir dir;
  // Indexes start at 0, so the old count is the index of the added release: with 3 releases it
  // would be version[3] and the new count 4.
  dir.Write("patcher.ini", "[CK4]\nknown versions = " + std::to_string(releases + 1) + "\nversion[" +
                               std::to_string(releases) + "] = mod\n[CK4::mod]\nexesize = 12345\n");
  test::TChangeDir in(dir.Path());
  const auto merged = LoadCatalogue();
  EXPECT_EQ(Versions(FindReleases(*merged, "CK4", 12345)), std::vector<std::string>{"mod in CK4::mod"});
  // The user's file has no exefile, so the built-in value must survive the merge.
  EXPECT_EQ(merged->GetString("CK4", "exefile", ""), builtin->GetString("CK4", "exefile", ""));
}

}  // namespace
}  // namespace velkorn
