// SPDX-License-Identifier: GPL-3.0-or-later
// What beginning and ending the current file sets and clears.

#include <gtest/gtest.h>

#include <memory>

#include "app/patcher.h"
#include "image/binary.h"
#include "support/scripted_toolkit.h"

namespace velkorn::test {
namespace {

class TCurrentFile : public ::testing::Test {
 protected:
  // The state a file and its release leave behind.
  void Dirty() {
    patcher.inisection = "CK4::1.4";
    patcher.exeversion = "1.4";
    patcher.gotversion = true;
    patcher.badversion = true;
    patcher.warned_version = true;
    patcher.io_position = 7;
    patcher.PatchList.push_back({1, 2, 3, 4});
  }
  bool InCkpatchMode() const { return !patcher.inisection.empty() && !patcher.exeversion.empty(); }

  TScriptedToolkit toolkit;
  TPatcher patcher{toolkit};
};

TEST_F(TCurrentFile, BeginningAFileStartsItsStateAndTheReleaseAfresh) {
  Dirty();
  const auto image = std::make_shared<TBinary>();
  patcher.BeginFile(image, "\"A.DAT\"", "dir/A.DAT");
  EXPECT_EQ(patcher.binary, image);
  EXPECT_EQ(patcher.io_name, "\"A.DAT\"");
  EXPECT_EQ(patcher.io_url, "dir/A.DAT");
  EXPECT_EQ(patcher.io_position, 0);
  EXPECT_TRUE(patcher.PatchList.empty());
  EXPECT_FALSE(InCkpatchMode());
  EXPECT_FALSE(patcher.gotversion);
  EXPECT_FALSE(patcher.badversion);
  EXPECT_FALSE(patcher.warned_version);
}

TEST_F(TCurrentFile, AnAbandonedFileLeavesItsNameAndRecordsAClosedOneNothing) {
  struct TCase {
    TFileEnd how;
    const char* name;  // name and path afterwards
    std::size_t records;
  };
  for (const TCase& c : {TCase{TFileEnd::Abandoned, "GAME.EXE", 1}, TCase{TFileEnd::Closed, "", 0}}) {
    SCOPED_TRACE(c.name);
    patcher.BeginFile(std::make_shared<TBinary>(), "GAME.EXE", "GAME.EXE");
    Dirty();
    patcher.EndFile(c.how);
    EXPECT_EQ(patcher.binary, nullptr);
    EXPECT_EQ(patcher.io_name, c.name);
    EXPECT_EQ(patcher.io_url, c.name);
    EXPECT_EQ(patcher.PatchList.size(), c.records);
    // Ending a file does not leave CKPATCH mode; the next file does.
    EXPECT_TRUE(InCkpatchMode());
  }
  EXPECT_EQ(patcher.io_position, 0);
}

}  // namespace
}  // namespace velkorn::test
