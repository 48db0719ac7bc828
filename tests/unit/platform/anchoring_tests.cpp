// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/toolkit.h"

namespace velkorn {
namespace {

// A gadget at (5, 5) of 790 x 440 in an 800 x 480 client area (5 from the
// right edge, 35 from the bottom), placed in a client area of 1000 x 600.
TEST(PlaceAnchored, EachCombinationOfEdges) {
  const struct {
    unsigned anchors;
    int x, y, width, height;
  } cases[] = {
      {0, 5, 5, 790, 440},
      {AnchorLeft | AnchorTop, 5, 5, 790, 440},
      {AnchorLeft | AnchorTop | AnchorRight | AnchorBottom, 5, 5, 990, 560},
      {AnchorRight | AnchorBottom, 205, 125, 790, 440},
      {AnchorLeft | AnchorRight | AnchorBottom, 5, 125, 990, 440},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anchors);
    const TGadgetBox box = PlaceAnchored({c.anchors, 5, 5, 5, 35, 790, 440}, 1000, 600);
    EXPECT_EQ(box.x, c.x);
    EXPECT_EQ(box.y, c.y);
    EXPECT_EQ(box.width, c.width);
    EXPECT_EQ(box.height, c.height);
  }
  // A client area smaller than the margins leaves a stretched gadget empty.
  const TGadgetBox squeezed =
      PlaceAnchored({AnchorLeft | AnchorTop | AnchorRight | AnchorBottom, 5, 5, 5, 35, 790, 440}, 6, 20);
  EXPECT_EQ(squeezed.width, 0);
  EXPECT_EQ(squeezed.height, 0);
}

}  // namespace
}  // namespace velkorn
