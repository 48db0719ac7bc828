// SPDX-License-Identifier: GPL-3.0-or-later
// The overlap check over patch records alone: no patcher, no rows.

#include "image/patch_tracking.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <vector>

namespace velkorn {

void PrintTo(const TOverlap& overlap, std::ostream* out) {
  *out << "(" << overlap.earlier << ", " << overlap.later << (overlap.completely ? ", completely)" : ")");
}

namespace test {
namespace {

// A record of the offsets alone: the check does not look at the lines.
TPatchInfo Range(std::int32_t firstoff, std::int32_t lastoff) { return {1, 1, firstoff, lastoff}; }

std::vector<TOverlap> Overlaps(const std::vector<TPatchInfo>& patches) {
  std::vector<TOverlap> found;
  FindOverlaps(patches, [&found](const TOverlap& overlap) { found.push_back(overlap); });
  return found;
}

TEST(FindOverlaps, PairsInTheOrderOfThePairwiseWalk) {
  struct TCase {
    const char* name;
    std::vector<TPatchInfo> patches;
    std::vector<TOverlap> overlaps;
  };
  const TCase cases[] = {
      {"none", {}, {}},
      {"one", {Range(0, 10)}, {}},
      {"earlier inside the later", {Range(100, 109), Range(95, 120)}, {{0, 1, true}}},
      {"overlapping tail", {Range(100, 109), Range(105, 200)}, {{0, 1, false}}},
      {"later inside the earlier", {Range(100, 200), Range(150, 160)}, {{0, 1, false}}},
      {"touching at one byte", {Range(100, 109), Range(109, 109)}, {{0, 1, false}}},
      {"adjacent", {Range(100, 109), Range(110, 120)}, {}},
      {"identical", {Range(7, 9), Range(7, 9)}, {{0, 1, true}}},
      {"three in earlier-major order",
       {Range(0, 10), Range(5, 15), Range(0, 20)},
       {{0, 1, false}, {0, 2, true}, {1, 2, true}}},
      // List order, not offset order, decides which record is the earlier one.
      {"list order",
       {Range(50, 60), Range(0, 100), Range(55, 56)},
       {{0, 1, true}, {0, 2, false}, {1, 2, false}}},
      {"ends of the 32-bit range",
       {Range(INT32_MIN, -1), Range(-5, 5), Range(INT32_MAX, INT32_MAX), Range(0, INT32_MAX)},
       {{0, 1, false}, {1, 3, false}, {2, 3, true}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Overlaps(c.patches), c.overlaps);
  }
}

}  // namespace
}  // namespace test
}  // namespace velkorn
