// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "image/set.h"
#include "unit/image/image_test_support.h"

namespace velkorn::test {
namespace {

// Checks that a set's capacity follows the size given to Init in steps of 32, and that indexes
// outside it are ignored by Add and Remove and reported absent by Contains.
TEST(TSet, CapacityIsRoundedUpToWholeWords) {
  struct TCase {
    std::int32_t n;
    std::int64_t capacity;
  };
  for (const TCase c : {TCase{0, 0}, TCase{1, 32}, TCase{32, 32}, TCase{33, 64}, TCase{-7, 0}}) {
    SCOPED_TRACE(c.n);
    TSet set;
    set.Init(c.n);
    EXPECT_EQ(set.Capacity(), c.capacity);
  }
}

TEST(TSet, IndexesOutsideTheCapacityAreNeverMembers) {
  TSet set;
  set.Add(0);  // before Init: no room at all
  EXPECT_EQ(set.Contains(0), 0);
  set.Init(40);  // capacity 64
  // Size 40 takes two words of 32, so 63 is the last index with room and 64 the first without one.
  for (const std::int32_t i : {-1, 64, 1000}) set.Add(i);
  for (const std::int32_t i : {0, 31, 32, 63}) set.Add(i);
  EXPECT_EQ(Members(set, 2000), (std::vector<std::int32_t>{0, 31, 32, 63}));
  EXPECT_EQ(set.Contains(-1), 0);
  set.Remove(31);
  set.Remove(-1);
  set.Remove(64);
  EXPECT_EQ(Members(set, 2000), (std::vector<std::int32_t>{0, 32, 63}));
  set.Init(40);  // a new Init empties the set
  EXPECT_EQ(Members(set, 2000), std::vector<std::int32_t>{});
}

}  // namespace
}  // namespace velkorn::test
