// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/set.h"

namespace velkorn {

void TSet::Init(std::int32_t n) {
  const std::uint32_t words = (static_cast<std::uint32_t>(n) + 31u) >> 5;
  data.assign(n > 0 ? words : 0u, 0u);
}

}  // namespace velkorn
