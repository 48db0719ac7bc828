// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/file_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

// Checks how a written path or pattern becomes a list of files on disk, with real files in a
// temporary folder. ListMatchingFiles takes an existing name as it stands and otherwise matches
// the last part in its directory; ListMatchingFilesIgnoringCase also accepts backslashes and
// folder names in the wrong case. Expected results depend on whether the file system ignores case,
// so some tests skip or branch on that.
class TListMatchingFilesTest : public ::testing::Test {
 protected:
  // Directory entries come in no fixed order, so results with several names are sorted before they
  // are compared.
  std::vector<std::string> Sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  TTempDir dir;
};

TEST_F(TListMatchingFilesTest, ExistingFileIsItsOwnCandidate) {
  const std::string path = dir.Write("KEEN4*.EXE", "a file with a star in its name");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "this file system allows no \"*\" in a name";
  // This name fits the pattern as well. It must stay out of the result, because a file with the
  // exact name wins over matching.
  dir.Write("KEEN4E.EXE", "x");
  EXPECT_EQ(ListMatchingFiles(path), std::vector<std::string>{path});
}

TEST_F(TListMatchingFilesTest, PatternIsMatchedInItsDirectory) {
  dir.Write("KEEN4E.EXE", "x");
  dir.Write("keen4c.exe", "x");
  dir.Write("KEEN5E.EXE", "x");
  // A folder is listed like a file, and its name shows that the star also matches no characters at
  // all.
  std::filesystem::create_directory(dir.File("KEEN4.EXE"));
  EXPECT_EQ(
      Sorted(ListMatchingFiles(dir.File("KEEN4*.EXE"))),
      (std::vector<std::string>{dir.File("KEEN4.EXE"), dir.File("KEEN4E.EXE"), dir.File("keen4c.exe")}));
  // A name that is not there as written is matched ignoring case (where the
  // file system ignores case, the name as written is the file).
  EXPECT_EQ(ListMatchingFiles(dir.File("keen5e.exe")),
            std::vector<std::string>{dir.File(FileSystemIgnoresCase() ? "keen5e.exe" : "KEEN5E.EXE")});
  EXPECT_EQ(ListMatchingFiles(dir.File("KEEN6*.EXE")), std::vector<std::string>{});
  // A directory part that ends with a separator gets none added.
  EXPECT_EQ(ListMatchingFiles(dir.Path() + "//KEEN5*.EXE"),
            std::vector<std::string>{dir.Path() + "/KEEN5E.EXE"});
}

TEST_F(TListMatchingFilesTest, StarAloneListsEveryEntry) {
  dir.Write("A.TXT", "x");
  EXPECT_EQ(Sorted(ListMatchingFiles(dir.File("*"))),
            (std::vector<std::string>{dir.File("."), dir.File(".."), dir.File("A.TXT")}));
  // The question mark stands for exactly one character, so "." fits but ".." and "A.TXT" do not.
  EXPECT_EQ(ListMatchingFiles(dir.File("?")), std::vector<std::string>{dir.File(".")});
}

TEST_F(TListMatchingFilesTest, BarePatternListsNothing) {
  dir.Write("KEEN4E.EXE", "x");
  TChangeDir change(dir.Path());
  // An existing name needs no directory part. Without one, a pattern or a name in another case
  // finds nothing, even in the current directory.
  EXPECT_EQ(ListMatchingFiles("KEEN4E.EXE"), std::vector<std::string>{"KEEN4E.EXE"});
  EXPECT_TRUE(ListMatchingFiles("KEEN4*.EXE").empty());
  if (!FileSystemIgnoresCase()) {
    EXPECT_TRUE(ListMatchingFiles("keen4e.exe").empty());
  }
  EXPECT_TRUE(ListMatchingFiles("").empty());
}

TEST_F(TListMatchingFilesTest, DosNamesAreFoundIgnoringCase) {
  if (FileSystemIgnoresCase()) GTEST_SKIP() << IgnoresCaseReason;
  dir.Write("PATCH/LOADER.BIN", "x");
  dir.Write("PATCH/KEEN4E.EXE", "x");
  dir.Write("MAPHEAD.CK4", "x");
  TChangeDir change(dir.Path());
  // Results carry the case found on disk and forward slashes, and a leading "./" is kept. A folder
  // on its own is no result, and a wildcard in the folder part is not expanded.
  const struct {
    const char* written;
    std::vector<std::string> found;
  } cases[] = {
      {"patch\\loader.bin", {"PATCH/LOADER.BIN"}},
      {"maphead.ck4", {"MAPHEAD.CK4"}},
      {".\\Patch\\Loader.Bin", {"./PATCH/LOADER.BIN"}},
      {"patch\\keen4*.exe", {"PATCH/KEEN4E.EXE"}},
      {"patch\\missing.bin", {}},
      {"patch", {}},
      {"keen4*.exe", {}},
      {"pat*\\loader.bin", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(ListMatchingFilesIgnoringCase(c.written), c.found);
  }
  const std::string absolute = dir.Path() + "/patch\\LOADER.bin";
  EXPECT_EQ(ListMatchingFilesIgnoringCase(absolute), std::vector<std::string>{dir.File("PATCH/LOADER.BIN")});
}

TEST_F(TListMatchingFilesTest, AmbiguousDosNamesAreNotTaken) {
  if (FileSystemIgnoresCase()) GTEST_SKIP() << IgnoresCaseReason;
  // Three kinds of clash: in a two files differ only by case, in b both folders hold X.BIN, and in
  // c just one of the two does.
  dir.Write("a/MAPHEAD.CK4", "x");
  dir.Write("a/maphead.ck4", "x");
  dir.Write("b/Data/X.BIN", "x");
  dir.Write("b/DATA/X.BIN", "x");
  dir.Write("c/Data/X.BIN", "x");
  dir.Write("c/DATA/Y.BIN", "x");
  TChangeDir change(dir.Path());
  // The written name equals neither file exactly and both when case is ignored, so nothing is
  // returned rather than a guess.
  EXPECT_TRUE(ListMatchingFilesIgnoringCase("a\\Maphead.ck4").empty());
  EXPECT_TRUE(ListMatchingFilesIgnoringCase("b\\data\\x.bin").empty());
  // Only one of the two folders holds the file: that one is taken.
  EXPECT_EQ(ListMatchingFilesIgnoringCase("c\\data\\x.bin"), std::vector<std::string>{"c/Data/X.BIN"});
  // A folder that exists as written is taken as written.
  EXPECT_EQ(ListMatchingFilesIgnoringCase("b/DATA/x.bin"), std::vector<std::string>{"b/DATA/X.BIN"});
  // A wildcard pattern needs its folder to be unambiguous too.
  EXPECT_TRUE(ListMatchingFilesIgnoringCase("b\\data\\*.BIN").empty());
}

}  // namespace
}  // namespace velkorn::test
