// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/patch_tracking.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace velkorn {

// Finds the overlapping pairs in time that grows with the number of records
// and of pairs found, never by comparing every pair, and hands them on in the
// order of the pairwise walk: A-major, each A against the later records in
// list order.
void FindOverlaps(std::span<const TPatchInfo> patches, const TOverlapSink& found) {
  const std::size_t count = patches.size();
  if (count < 2) return;

  // The records in order of their first offset, ties in list order.
  std::vector<std::uint64_t> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto start = static_cast<std::uint32_t>(patches[i].firstoff) ^ 0x80000000u;  // signed order
    keys[i] = (std::uint64_t{start} << 32) | i;
  }
  if (!std::is_sorted(keys.begin(), keys.end())) std::sort(keys.begin(), keys.end());
  std::vector<std::uint32_t> order(count);
  for (std::size_t k = 0; k < count; ++k) order[k] = static_cast<std::uint32_t>(keys[k] & 0xFFFFFFFFu);
  keys = {};

  // Most scripts have no overlap at all: a sweep tells in one pass.
  bool overlap = false;
  std::int32_t reach = patches[order[0]].lastoff;
  for (std::size_t k = 1; k < count && !overlap; ++k) {
    const TPatchInfo& patch = patches[order[k]];
    overlap = patch.firstoff <= reach;
    reach = std::max(reach, patch.lastoff);
  }
  if (!overlap) return;

  // A max tree of the last offsets over the sorted order. The records whose
  // first offset is at most A's last offset form a prefix of that order, and
  // those of them whose last offset reaches A's first offset overlap A.
  std::size_t leaves = 1;
  while (leaves < count) leaves *= 2;
  std::vector<std::int32_t> reaches(2 * leaves, std::numeric_limits<std::int32_t>::min());
  std::vector<std::int32_t> starts(count);
  for (std::size_t k = 0; k < count; ++k) {
    reaches[leaves + k] = patches[order[k]].lastoff;
    starts[k] = patches[order[k]].firstoff;
  }
  for (std::size_t node = leaves - 1; node > 0; --node) {
    reaches[node] = std::max(reaches[2 * node], reaches[2 * node + 1]);
  }

  std::vector<std::uint32_t> later;
  std::vector<std::size_t> pending;
  for (std::size_t a = 0; a < count; ++a) {
    const TPatchInfo& earlier = patches[a];
    const auto prefix = static_cast<std::size_t>(
        std::upper_bound(starts.begin(), starts.end(), earlier.lastoff) - starts.begin());
    later.clear();
    pending.assign(1, 1);
    while (!pending.empty()) {
      const std::size_t node = pending.back();
      pending.pop_back();
      if (reaches[node] < earlier.firstoff) continue;
      // The first leaf below the node lies beyond the prefix: so does all of it.
      std::size_t first = node;
      while (first < leaves) first *= 2;
      if (first - leaves >= prefix) continue;
      if (node >= leaves) {
        const std::uint32_t b = order[node - leaves];
        if (b > a) later.push_back(b);
        continue;
      }
      pending.push_back(2 * node + 1);
      pending.push_back(2 * node);
    }
    std::sort(later.begin(), later.end());
    for (const std::uint32_t b : later) {
      const TPatchInfo& patch = patches[b];
      const bool completely = earlier.firstoff >= patch.firstoff && earlier.lastoff <= patch.lastoff;
      found({a, b, completely});
    }
  }
}

}  // namespace velkorn
