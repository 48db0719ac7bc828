#include "image/set.h"

namespace velkorn {

void TSet::Init(std::int32_t n) {
  const std::uint32_t words = (static_cast<std::uint32_t>(n) + 31u) >> 5;
  data.assign(n > 0 ? words : 0u, 0u);
}

void TSet::Add(std::int32_t i) {
  if (i >= 0 && i < Capacity()) data[static_cast<std::uint32_t>(i) >> 5] |= 1u << (i & 31);
}

void TSet::Remove(std::int32_t i) {
  if (i >= 0 && i < Capacity()) data[static_cast<std::uint32_t>(i) >> 5] &= ~(1u << (i & 31));
}

int TSet::Contains(std::int32_t i) const {
  if (i < 0 || i >= Capacity()) return 0;
  return (data[static_cast<std::uint32_t>(i) >> 5] >> (i & 31)) & 1u;
}

}  // namespace velkorn
