// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/entry.h"
#include "app/patcher.h"
#include "image/binary.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

// Checks which records the patcher keeps, how it words the warnings about overwritten patches, and
// how it reports its byte counts. Check puts a set of records through AddPatch and CheckPatches
// and returns the log as text. That text is compared with rows written out by hand for small
// layouts, and with the result of PairwiseRows for random ones. The order of the list is the order
// of writing, so a later record overwrites an earlier one.
class TPatchTracking : public ::testing::Test {
 protected:
  TPatchInfo Patch(std::int32_t firstline, std::int32_t lastline, std::int32_t firstoff,
                   std::int32_t lastoff) {
    // Both offsets are inclusive: 100 and 109 stand for ten bytes.
    return {firstline, lastline, firstoff, lastoff};
  }
  void SetUp() override {
    // AddPatch drops records while there is no image, so the tests need one from the start.
    patcher.binary = std::make_shared<TBinary>();
    ASSERT_TRUE(patcher.binary->Init(1000));
  }
  std::string Check(const std::vector<TPatchInfo>& patches) {
    // Rows and records of the previous case are removed first, since one patcher serves all the
    // cases of a test.
    toolkit.rows.clear();
    patcher.PatchList.clear();
    for (const TPatchInfo& patch : patches) patcher.AddPatch(patch);
    patcher.CheckPatches();
    return Dump(toolkit.rows);
  }

  TScriptedToolkit toolkit;
  TPatcher patcher{toolkit};
};

// A last line of 0, or a last offset below the first, marks a command without output. Offsets 0 to
// 0 are a real byte and must stay.
TEST_F(TPatchTracking, AddPatchDropsCommandsThatWroteNothing) {
  patcher.AddPatch(Patch(3, 0, 5, 5));  // no value written
  patcher.AddPatch(Patch(4, 4, 1, 0));  // %PATCHFILE at 1 that copied nothing
  patcher.AddPatch(Patch(5, 5, 0, 0));  // one byte at offset 0
  patcher.AddPatch(Patch(6, 7, 10, 12));
  ASSERT_EQ(patcher.PatchList.size(), 2u);
  EXPECT_EQ(patcher.PatchList[0].firstline, 5);
  EXPECT_EQ(patcher.PatchList[1].firstline, 6);
  // The next record has valid lines and offsets and is dropped only because there is no image, so
  // the count stays at 2.
  patcher.binary.reset();  // a %PATCH before a file was opened wrote nothing
  patcher.AddPatch(Patch(8, 8, 0, 3));
  EXPECT_EQ(patcher.PatchList.size(), 2u);
}

// The wording depends on the earlier record. It is completely overwritten when both its ends lie
// within the later one, as 100 to 109 within 95 to 120, and partially when they merely share
// bytes, as 100 to 200 with 150 to 160.
TEST_F(TPatchTracking, OverlapWordings) {
  struct TCase {
    const char* name;
    std::vector<TPatchInfo> patches;
    std::string rows;
  };
  const TCase cases[] = {
      {"earlier inside the later",
       {Patch(5, 7, 100, 109), Patch(20, 20, 95, 120)},
       "0|WARNING: The patch at lines 5 to 7 is COMPLETELY overwritten by the patch at line 20\n"},
      {"overlapping tail",
       {Patch(5, 5, 100, 109), Patch(6, 6, 105, 200)},
       "0|WARNING: The patch at line 5 is partially overwritten by the patch at line 6\n"},
      {"later inside the earlier",
       {Patch(5, 5, 100, 200), Patch(6, 9, 150, 160)},
       "0|WARNING: The patch at line 5 is partially overwritten by the patch at lines 6 to 9\n"},
      {"touching at one byte",
       {Patch(1, 1, 100, 109), Patch(2, 2, 109, 109)},
       "0|WARNING: The patch at line 1 is partially overwritten by the patch at line 2\n"},
      {"adjacent", {Patch(1, 1, 100, 109), Patch(2, 2, 110, 120)}, ""},
      {"identical",
       {Patch(1, 1, 7, 9), Patch(2, 2, 7, 9)},
       "0|WARNING: The patch at line 1 is COMPLETELY overwritten by the patch at line 2\n"},
      {"three in A-major order",
       {Patch(1, 1, 0, 10), Patch(2, 2, 5, 15), Patch(3, 3, 0, 20)},
       "0|WARNING: The patch at line 1 is partially overwritten by the patch at line 2\n"
       "0|WARNING: The patch at line 1 is COMPLETELY overwritten by the patch at line 3\n"
       "0|WARNING: The patch at line 2 is COMPLETELY overwritten by the patch at line 3\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Check(c.patches), c.rows);
  }
}

// The pairwise walk the check must agree with, row for row.
std::string PairwiseRows(const std::vector<TPatchInfo>& patches) {
  // A record on one line and a record over several lines are worded differently.
  const auto describe = [](const TPatchInfo& p) {
    return p.firstline == p.lastline
               ? "patch at line " + std::to_string(p.firstline)
               : "patch at lines " + std::to_string(p.firstline) + " to " + std::to_string(p.lastline);
  };
  std::string rows;
  // The earlier record drives the outer loop, so rows are ordered by the overwritten patch first
  // and by the overwriting one second.
  for (std::size_t a = 0; a < patches.size(); ++a) {
    for (std::size_t b = a + 1; b < patches.size(); ++b) {
      const TPatchInfo& x = patches[a];
      const TPatchInfo& y = patches[b];
      // Skips pairs without a common byte. 100 to 109 and 109 to 109 go on, because 109 is not
      // greater than 109; with 110 as the second start the pair is skipped.
      if (x.firstoff > y.lastoff || y.firstoff > x.lastoff) continue;
      // Equal ranges count as complete, since both comparisons allow equality.
      const bool completely = x.firstoff >= y.firstoff && x.lastoff <= y.lastoff;
      rows += "0|WARNING: The " + describe(x) +
              (completely ? " is COMPLETELY overwritten by the " : " is partially overwritten by the ") +
              describe(y) + "\n";
    }
  }
  return rows;
}

TEST_F(TPatchTracking, SortedCheckAgreesWithThePairwiseWalk) {
  // Dense and sparse layouts, equal starts, ranges at the ends of the 32-bit
  // range, and one huge record covering many small ones.
  std::uint32_t seed = 12345;
  // The fixed seed and the wrapping unsigned arithmetic give the same sequence on each run, so a
  // failing round can be repeated by its number.
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Rounds take turns between starts below 50, where most records collide, starts below 5000,
    // and starts from the full 32 bits, which become negative offsets about half the time.
    const std::uint32_t spread = round % 3 == 0 ? 50u : round % 3 == 1 ? 5000u : 0xFFFFFFFFu;
    std::vector<TPatchInfo> patches;
    const int count = 1 + static_cast<int>(next() % 120);
    for (int i = 0; i < count; ++i) {
      const auto first = static_cast<std::int32_t>(spread == 0xFFFFFFFFu ? next() : next() % spread);
      const std::int64_t length = next() % (round % 5 == 0 ? 2000 : 20);
      // Added in 64 bits and then capped: a start of 2147483640 with length 19 ends at 2147483647
      // instead of overflowing.
      const auto last =
          static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{first} + length, INT32_MAX));
      // The first line is the record's position plus one, so a differing row tells which pair it
      // is about. The random 0 or 1 brings in both wordings.
      patches.push_back(Patch(i + 1, i + 1 + static_cast<std::int32_t>(next() % 2), first, last));
    }
    EXPECT_EQ(Check(patches), PairwiseRows(patches));
  }
}

// The ratio is changed bytes against file size, cut and not rounded: 2 of 3 gives 66.66. The
// accessed count has no part in it, as 12 accessed and 10 changed of 1000 give 1.00. It may pass
// 100, as 5 changes in 4 bytes give 125.00.
TEST_F(TPatchTracking, StatisticsRatioIsCutToTwoDecimals) {
  struct TCase {
    std::int32_t size, accessed, changed;
    const char* ratio;
  };
  const TCase cases[] = {
      {10000, 29, 29, "0.28"}, {3, 1, 1, "33.33"},  {3, 2, 2, "66.66"}, {1000, 12, 10, "1.00"},
      {1000, 5, 0, "0.00"},    {4, 6, 5, "125.00"}, {0, 0, 0, "0.00"},  // an empty file: nothing could change
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ratio);
    toolkit.rows.clear();
    patcher.binary = std::make_shared<TBinary>();
    ASSERT_TRUE(patcher.binary->Init(c.size));
    // The counters are set directly, so no bytes have to be written to reach a case.
    patcher.binary->accessed = c.accessed;
    patcher.binary->changed = c.changed;
    patcher.io_name = "KDREAMS.EXE";
    patcher.Statistics("Heading.");
    EXPECT_EQ(Dump(toolkit.rows), "2|Heading.\n2|" + std::to_string(c.accessed) + " Byte(s) accessed, " +
                                      std::to_string(c.changed) +
                                      " Byte(s) modified in \"KDREAMS.EXE\". (mod ratio >= " + c.ratio +
                                      "%)\n");
  }
}

}  // namespace
}  // namespace velkorn::test
