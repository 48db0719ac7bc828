// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/icon_strip.h"

#include <algorithm>
#include <cstdint>

namespace velkorn {

namespace {

// How much of source pixel `pixel` the span [from, to) covers. Positions
// are counted in 1/side of a source pixel, so every weight is a whole number
// and the result is the same on every machine.
std::int64_t Overlap(int pixel, int side, std::int64_t from, std::int64_t to) {
  const std::int64_t start = std::int64_t{pixel} * side, end = start + side;
  return std::max<std::int64_t>(0, std::min(end, to) - std::max(start, from));
}

std::uint32_t RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
  return static_cast<std::uint32_t>(std::min<std::int64_t>((numerator + denominator / 2) / denominator, 255));
}

// One pixel of the scaled icon whose source starts at column `left`.
std::uint32_t AveragePixel(const TPixmap& strip, int left, int source_side, int side, int x, int y) {
  const std::int64_t x0 = std::int64_t{x} * source_side, x1 = x0 + source_side;
  const std::int64_t y0 = std::int64_t{y} * source_side, y1 = y0 + source_side;
  std::int64_t red = 0, green = 0, blue = 0, alpha = 0, area = 0;
  for (int sy = static_cast<int>(y0 / side); sy < source_side && std::int64_t{sy} * side < y1; ++sy) {
    for (int sx = static_cast<int>(x0 / side); sx < source_side && std::int64_t{sx} * side < x1; ++sx) {
      const std::int64_t weight = Overlap(sx, side, x0, x1) * Overlap(sy, side, y0, y1);
      const std::uint32_t colour = strip.GetPixel(left + sx, sy);
      // Weighted by opacity: a clear pixel adds no colour to its neighbours.
      const std::int64_t opaque = weight * (colour >> 24);
      red += opaque * ((colour >> 16) & 0xFF);
      green += opaque * ((colour >> 8) & 0xFF);
      blue += opaque * (colour & 0xFF);
      alpha += opaque;
      area += weight;
    }
  }
  if (area <= 0 || alpha <= 0) return 0;
  return RoundedQuotient(alpha, area) << 24 | RoundedQuotient(red, alpha) << 16 |
         RoundedQuotient(green, alpha) << 8 | RoundedQuotient(blue, alpha);
}

}  // namespace

TPixmapPtr ScaleIconStrip(const TPixmap& strip, int side, int gap) {
  const int source_side = strip.Height();
  if (side < 1 || gap < 0 || source_side < 1 || strip.Width() < source_side) return nullptr;
  const int count = strip.Width() / source_side;
  auto scaled = std::make_shared<TPixmap>(count * (side + gap), side, true);
  for (int icon = 0; icon < count; ++icon) {
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side + gap; ++x) {
        const std::uint32_t colour =
            x < side ? AveragePixel(strip, icon * source_side, source_side, side, x, y) : 0;
        scaled->SetPixel(icon * (side + gap) + x, y, colour);
      }
    }
  }
  return scaled;
}

}  // namespace velkorn
