// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/set.h"

#include <bit>

namespace velkorn {

void TSet::Init(std::int32_t n) {
  // Rounds up to whole 32-bit words, so n = 33 gives 64 >> 5 = 2; unsigned arithmetic keeps the
  // addition from overflowing near the maximum.
  const std::uint32_t words = (static_cast<std::uint32_t>(n) + 31u) >> 5;
  data.assign(n > 0 ? words : 0u, 0u);
}

std::vector<std::int32_t> TSet::Members(std::int64_t below) const {
  std::vector<std::int32_t> members;
  for (std::size_t word = 0; word < data.size(); ++word) {
    std::uint32_t bits = data[word];
    while (bits != 0) {
      const int bit = std::countr_zero(bits);
      // Clears the lowest set bit, 1100 becoming 1000, so the loop runs once per member.
      bits &= bits - 1;
      const std::int64_t member = static_cast<std::int64_t>(word) * 32 + bit;
      // Members come in ascending order, so the first one at or past the bound ends the whole
      // scan.
      if (member >= below) return members;
      members.push_back(static_cast<std::int32_t>(member));
    }
  }
  return members;
}

}  // namespace velkorn
