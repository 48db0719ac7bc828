// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/icon_strip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velkorn::test {
namespace {

constexpr std::uint32_t Black = 0xFF000000, White = 0xFFFFFFFF, Red = 0xFFFF0000, Clear = 0x00000000;

// A strip of rows of pixels, 0xAARRGGBB.
TPixmap Strip(const std::vector<std::vector<std::uint32_t>>& rows) {
  TPixmap strip(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), true);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      strip.SetPixel(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
  }
  return strip;
}

std::vector<std::vector<std::uint32_t>> Pixels(const TPixmap& pixmap) {
  std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(pixmap.Height()));
  for (int y = 0; y < pixmap.Height(); ++y) {
    for (int x = 0; x < pixmap.Width(); ++x)
      rows[static_cast<std::size_t>(y)].push_back(pixmap.GetPixel(x, y));
  }
  return rows;
}

TEST(ScaleIconStrip, WholeFactorsCopyPixelsAndEachIconIsFollowedByItsGap) {
  // Two 2 x 2 icons: black and white above red and clear, then all white.
  const TPixmap strip = Strip({{Black, White, White, White}, {Red, Clear, White, White}});
  const TPixmapPtr scaled = ScaleIconStrip(strip, 4, 1);
  ASSERT_NE(scaled, nullptr);
  const std::vector<std::uint32_t> top = {Black, Black, White, White, Clear,
                                          White, White, White, White, Clear};
  const std::vector<std::uint32_t> bottom = {Red,   Red,   Clear, Clear, Clear,
                                             White, White, White, White, Clear};
  EXPECT_EQ(Pixels(*scaled), (std::vector<std::vector<std::uint32_t>>{top, top, bottom, bottom}));
}

TEST(ScaleIconStrip, OtherFactorsBlendWhereAPixelCoversTwoAndClearPixelsAddNoColour) {
  // 2 pixels to 3: the middle one is half of each neighbour. Half clear, half
  // red is half-transparent red, not a darker red.
  const TPixmapPtr scaled = ScaleIconStrip(Strip({{Black, White}, {Red, Clear}}), 3, 0);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(Pixels(*scaled), (std::vector<std::vector<std::uint32_t>>{
                                 {Black, 0xFF808080, White},
                                 {0xFF800000, 0xBFAA5555, 0x80FFFFFF},
                                 {Red, 0x80FF0000, Clear},
                             }));
}

TEST(ScaleIconStrip, NoIconsNoStrip) {
  EXPECT_EQ(ScaleIconStrip(TPixmap(1, 2, true), 16, 0), nullptr);  // narrower than tall
  EXPECT_EQ(ScaleIconStrip(TPixmap(2, 2, true), 0, 0), nullptr);
  EXPECT_EQ(ScaleIconStrip(TPixmap(0, 0, true), 16, 0), nullptr);
}

}  // namespace
}  // namespace velkorn::test
