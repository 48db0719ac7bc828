// SPDX-License-Identifier: GPL-3.0-or-later
// Which found files suit a file command, judged over a catalogue and the
// files alone: no patcher, whose release state a search must not touch.

#include "catalogue/candidates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/ini_parser.h"
#include "support/mz_writer.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

// Runs SelectCandidates over real files in a temporary folder and checks, for each target mode,
// which files it picks, why it drops others and how often it calls the load callback. The fixture
// supplies two executables, a ten-byte text file, a folder and a catalogue with one release whose
// exesize is 100. Select turns the outcome of a call into one string, so a test case is a row of
// arguments with its expected text and load count. ExecutableOf takes the size of the load image
// alone; the size of the whole file is read from disk where a case needs it.
std::vector<std::uint8_t> ExecutableOf(std::size_t image_bytes) {
  TMzLayout layout;
  layout.image = PatternImage(image_bytes);
  return BuildMz(layout);
}

class TSelectCandidates : public ::testing::Test {
 protected:
  void SetUp() override {
    ini.Init();
    ini.SetIniValue("TST", "known versions", "1");
    ini.SetIniValue("TST", "version[0]", "1.0");
    ini.SetIniValue("TST::1.0", "exesize", "100");
    std::filesystem::create_directory(dir.File("folder"));
  }
  // The names selected, then one line per file passed over.
  std::string Select(TTargetMode mode, std::int32_t size, const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(dir.File(name));
    TDropped dropped;
    const TIniParser& catalogue = ini;
    // Counts the executables handed to the callback. The count adds up over calls, so a test must
    // reset it before each one.
    const auto loaded_image = [this](TBinary&) { ++loads; };
    std::string text;
    for (const std::string& path :
         SelectCandidates(catalogue, paths, size, mode, "TST", loaded_image, &dropped))
      text += path.substr(dir.Path().size() + 1) + " ";
    for (const auto& [key, why] : dropped) text += "\n" + why;
    return text;
  }

  // Must stay declared before the three paths below: members are initialised in declaration order,
  // and their initialisers write files through dir.
  TTempDir dir;
  TIniParser ini;
  const std::string release = dir.Write("GAME.EXE", ExecutableOf(100));
  const std::string other = dir.Write("OTHER.EXE", ExecutableOf(200));
  const std::string data_file = dir.Write("TEXT.DAT", "ten bytes!");
  int loads = 0;
};

TEST_F(TSelectCandidates, EachModeSelectsByItsOwnMeasure) {
  const std::string release_bytes = std::to_string(std::filesystem::file_size(release));
  // A folder is passed over without a word; a file passed over twice is
  // reported once.
  const std::vector<std::string> all = {"folder", "GAME.EXE", "OTHER.EXE", "TEXT.DAT", "OTHER.EXE"};
  struct TCase {
    const char* name;
    TTargetMode mode;
    std::int32_t size;
    std::string result;
    int loads;  // executables loaded, each shown to the caller
  };
  // A size of -1 accepts any size, and in data file mode even the folder. OTHER.EXE is listed
  // twice and loaded twice, hence 3 loads, while TEXT.DAT never reaches the callback. The release
  // row passes size 0 and still selects GAME.EXE, because its image of 100 bytes matches the
  // exesize in the catalogue.
  const TCase cases[] = {
      {"data file of the size", TTargetMode::DataFile, 10,
       "TEXT.DAT \n\"" + release + "\" has " + release_bytes + " bytes, the script expects 10\n\"" + other +
           "\" has " + std::to_string(std::filesystem::file_size(other)) + " bytes, the script expects 10",
       0},
      {"data file of any size", TTargetMode::DataFile, -1, "folder GAME.EXE OTHER.EXE TEXT.DAT OTHER.EXE ",
       0},
      {"executable of the size", TTargetMode::Executable, 100,
       "GAME.EXE \n\"" + other + "\" has a load image of 200 bytes, the script expects 100\n\"" + data_file +
           "\" is not a DOS executable",
       3},
      {"executable of any size", TTargetMode::Executable, -1,
       "GAME.EXE OTHER.EXE OTHER.EXE \n\"" + data_file + "\" is not a DOS executable", 3},
      {"release of the extension", TTargetMode::Release, 0,
       "GAME.EXE \n\"" + other + "\"" + UnknownReleaseText("TST", 200) + "\n\"" + data_file +
           "\" is not a DOS executable",
       3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    loads = 0;
    EXPECT_EQ(Select(c.mode, c.size, all), c.result);
    EXPECT_EQ(loads, c.loads);
  }
}

}  // namespace
}  // namespace velkorn::test
