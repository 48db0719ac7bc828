// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The check for patches that overwrite each other, over the records of the
// patch commands applied to one file.

#include <cstddef>
#include <functional>
#include <span>

#include "image/patch_info.h"

namespace velkorn {

// Two records whose ranges share at least one byte (both ends inclusive).
struct TOverlap {
  std::size_t earlier = 0;  // index of the record that comes first in the list
  std::size_t later = 0;    // index of the one after it
  // The earlier record lies wholly inside the later one.
  bool completely = false;
  bool operator==(const TOverlap&) const = default;
};

using TOverlapSink = std::function<void(const TOverlap& overlap)>;

// Hands every overlapping pair of the records to `found`, in the order of the
// pairwise walk: earlier-major, each record against the later ones in list
// order. The pairs go out one at a time as they are found, not as a list: n
// patches of one offset make n(n-1)/2 of them. Time grows with the number of
// records and of pairs found, never by comparing every pair.
void FindOverlaps(std::span<const TPatchInfo> patches, const TOverlapSink& found);

}  // namespace velkorn
