// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whole runs where the script lives in mod/ and the program runs in cwd/, so
// that finding a file next to the script and finding it in the current
// directory can be told apart.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/entry.h"
#include "support/mz_writer.h"
#include "support/run_helpers.h"

namespace velkorn::test {

// A plain MZ file whose load image has the given size (a release's exesize).
inline std::vector<std::uint8_t> ExecutableOfImageSize(std::size_t bytes) {
  TMzLayout layout;
  layout.image = PatternImage(bytes);
  return BuildMz(layout);
}

class TModFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartUp();
    std::filesystem::create_directories(cwd);
    std::filesystem::create_directories(Mod(""));
  }
  // Runs mod/script.pat from cwd/ and returns the rows as Dump gives them.
  std::string Run(const std::string& script) {
    const std::string path = dir.Write("mod/script.pat", script);
    TChangeDir change(cwd);
    RunProgram({path}, toolkit);
    return Dump(toolkit.rows);
  }
  std::string Mod(const std::string& name) const { return dir.File("mod/" + name); }
  std::string Put(const std::string& name, std::size_t image_bytes) const {
    return dir.Write(name, ExecutableOfImageSize(image_bytes));
  }

  TTempDir dir;
  const std::string cwd = dir.File("cwd");
  TScriptedToolkit toolkit;
};

}  // namespace velkorn::test
