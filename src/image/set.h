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
  void Add(std::int32_t i);
  void Remove(std::int32_t i);
  int Contains(std::int32_t i) const;
  std::int64_t Capacity() const { return static_cast<std::int64_t>(data.size()) * 32; }

  std::vector<std::uint32_t> data;
};

}  // namespace velkorn
