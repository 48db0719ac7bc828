// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A fixed-capacity set of non-negative offsets, one bit per member. Indexes
// outside the capacity are never members; adding or removing them does nothing.

#include <cstdint>
#include <vector>

namespace velkorn {

class TSet {
 public:
  // Empty set with room for n members, n raised to a multiple of 32.
  void Init(std::int32_t n);
  // Inline: every patched byte goes through them.
  void Add(std::int32_t i) {
    if (i >= 0 && i < Capacity()) data[static_cast<std::uint32_t>(i) >> 5] |= 1u << (i & 31);
  }
  void Remove(std::int32_t i) {
    if (i >= 0 && i < Capacity()) data[static_cast<std::uint32_t>(i) >> 5] &= ~(1u << (i & 31));
  }
  int Contains(std::int32_t i) const {
    if (i < 0 || i >= Capacity()) return 0;
    return static_cast<int>((data[static_cast<std::uint32_t>(i) >> 5] >> (i & 31)) & 1u);
  }
  // The word that holds member i, null outside the capacity.
  std::uint32_t* Word(std::int32_t i) {
    return i >= 0 && i < Capacity() ? &data[static_cast<std::uint32_t>(i) >> 5] : nullptr;
  }
  std::int64_t Capacity() const { return static_cast<std::int64_t>(data.size()) * 32; }
  // The members below a limit, ascending: one pass over the words, skipping
  // the empty ones.
  std::vector<std::int32_t> Members(std::int64_t below) const;

  std::vector<std::uint32_t> data;
};

}  // namespace velkorn
