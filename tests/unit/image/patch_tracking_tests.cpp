#include <gtest/gtest.h>

#include "app/entry.h"
#include "app/patcher.h"
#include "image/binary.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

class TPatchTracking : public ::testing::Test {
 protected:
  TPatchInfo Patch(std::int32_t firstline, std::int32_t lastline, std::int32_t firstoff, std::int32_t lastoff) {
    return {firstline, lastline, firstoff, lastoff};
  }
  void SetUp() override {
    patcher.binary = std::make_shared<TBinary>();
    ASSERT_TRUE(patcher.binary->Init(1000));
  }
  std::string Check(const std::vector<TPatchInfo>& patches) {
    toolkit.rows.clear();
    patcher.PatchList.clear();
    for (const TPatchInfo& patch : patches) patcher.AddPatch(patch);
    patcher.CheckPatches();
    return Dump(toolkit.rows);
  }

  TScriptedToolkit toolkit;
  TPatcher patcher{toolkit};
};

TEST_F(TPatchTracking, AddPatchDropsCommandsThatWroteNothing) {
  patcher.AddPatch(Patch(3, 0, 5, 5));   // no value written
  patcher.AddPatch(Patch(4, 4, 1, 0));   // %PATCHFILE at 1 that copied nothing
  patcher.AddPatch(Patch(5, 5, 0, 0));   // one byte at offset 0
  patcher.AddPatch(Patch(6, 7, 10, 12));
  ASSERT_EQ(patcher.PatchList.size(), 2u);
  EXPECT_EQ(patcher.PatchList[0].firstline, 5);
  EXPECT_EQ(patcher.PatchList[1].firstline, 6);
  patcher.binary.reset();  // a %PATCH before a file was opened wrote nothing
  patcher.AddPatch(Patch(8, 8, 0, 3));
  EXPECT_EQ(patcher.PatchList.size(), 2u);
}

TEST_F(TPatchTracking, OverlapWordings) {
  struct TCase {
    const char* name;
    std::vector<TPatchInfo> patches;
    std::string rows;
  };
  const TCase cases[] = {
      {"earlier inside the later", {Patch(5, 7, 100, 109), Patch(20, 20, 95, 120)},
       "0|WARNING: The patch at lines 5 to 7 is COMPLETELY overwritten by the patch at line 20\n"},
      {"overlapping tail", {Patch(5, 5, 100, 109), Patch(6, 6, 105, 200)},
       "0|WARNING: The patch at line 5 is partially overwritten by the patch at line 6\n"},
      {"later inside the earlier", {Patch(5, 5, 100, 200), Patch(6, 9, 150, 160)},
       "0|WARNING: The patch at line 5 is partially overwritten by the patch at lines 6 to 9\n"},
      {"touching at one byte", {Patch(1, 1, 100, 109), Patch(2, 2, 109, 109)},
       "0|WARNING: The patch at line 1 is partially overwritten by the patch at line 2\n"},
      {"adjacent", {Patch(1, 1, 100, 109), Patch(2, 2, 110, 120)}, ""},
      {"identical", {Patch(1, 1, 7, 9), Patch(2, 2, 7, 9)},
       "0|WARNING: The patch at line 1 is COMPLETELY overwritten by the patch at line 2\n"},
      {"three in A-major order", {Patch(1, 1, 0, 10), Patch(2, 2, 5, 15), Patch(3, 3, 0, 20)},
       "0|WARNING: The patch at line 1 is partially overwritten by the patch at line 2\n"
       "0|WARNING: The patch at line 1 is COMPLETELY overwritten by the patch at line 3\n"
       "0|WARNING: The patch at line 2 is COMPLETELY overwritten by the patch at line 3\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Check(c.patches), c.rows);
  }
}

TEST_F(TPatchTracking, StatisticsRatioIsCutToTwoDecimals) {
  struct TCase {
    std::int32_t size, accessed, changed;
    const char* ratio;
  };
  const TCase cases[] = {
      {10000, 29, 29, "0.28"}, {3, 1, 1, "33.33"}, {3, 2, 2, "66.66"}, {1000, 12, 10, "1.00"},
      {1000, 5, 0, "0.00"},    {4, 6, 5, "125.00"},
      {0, 0, 0, "0.00"},  // an empty file: nothing could change
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ratio);
    toolkit.rows.clear();
    patcher.binary = std::make_shared<TBinary>();
    ASSERT_TRUE(patcher.binary->Init(c.size));
    patcher.binary->accessed = c.accessed;
    patcher.binary->changed = c.changed;
    patcher.io_name = "KDREAMS.EXE";
    patcher.Statistics("Heading.");
    EXPECT_EQ(Dump(toolkit.rows), "2|Heading.\n2|" + std::to_string(c.accessed) + " Byte(s) accessed, " +
                                      std::to_string(c.changed) + " Byte(s) modified in \"KDREAMS.EXE\". (mod ratio >= " +
                                      c.ratio + "%)\n");
  }
}

}  // namespace
}  // namespace velkorn::test
