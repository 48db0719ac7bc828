// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "app/patcher.h"
#include "image/binary.h"
#include "stream/format.h"

// The extents of the patch commands applied to the current file, the check
// for patches that overwrite each other, and the statistics of a file.

namespace velkorn {

namespace {

std::string Describe(const TPatchInfo& patch) {
  if (patch.firstline == patch.lastline) return "patch at line " + std::to_string(patch.firstline);
  return "patch at lines " + std::to_string(patch.firstline) + " to " + std::to_string(patch.lastline);
}

}  // namespace

// Every patch record takes at least "%PATCH", an offset and a value: ten
// bytes of script. Room for that many (up to a bound) is taken as address
// space before the run; pages are touched only as records arrive, and a long
// script pays neither the copies nor the fresh pages of a list that doubles.
void TPatcher::ReservePatchRecords(std::int64_t script_bytes) {
  constexpr std::int64_t MaxReservedRecords = 4 * 1024 * 1024;
  if (script_bytes <= 0) return;
  const auto room = static_cast<std::size_t>(std::min(script_bytes / 10 + 1, MaxReservedRecords));
  if (PatchList.capacity() >= room) return;
  try {
    PatchList.reserve(room);
  } catch (const std::bad_alloc&) {
    // Only a hint: the list grows as it did without it.
  }
}

int TPatcher::AddPatch(const TPatchInfo& patch) {
  // Script lines start at 1: a last line of 0 means no value was written.
  // Without a file nothing was written either, and such a record would be
  // checked against the patches of the next file.
  if (!binary || patch.lastline == 0 || patch.lastoff < patch.firstoff) return 0;
  PatchList.push_back(patch);
  return 0;
}

// Finds the overlapping pairs in time that grows with the number of records
// and of pairs found, never by comparing every pair, and reports them in the
// order of the pairwise walk: A-major, each A against the later records in
// list order.
int TPatcher::CheckPatches() {
  const std::size_t count = PatchList.size();
  if (count < 2) return 0;

  // The records in order of their first offset, ties in list order.
  std::vector<std::uint64_t> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto start = static_cast<std::uint32_t>(PatchList[i].firstoff) ^ 0x80000000u;  // signed order
    keys[i] = (std::uint64_t{start} << 32) | i;
  }
  if (!std::is_sorted(keys.begin(), keys.end())) std::sort(keys.begin(), keys.end());
  std::vector<std::uint32_t> order(count);
  for (std::size_t k = 0; k < count; ++k) order[k] = static_cast<std::uint32_t>(keys[k] & 0xFFFFFFFFu);
  keys = {};

  // Most scripts have no overlap at all: a sweep tells in one pass.
  bool overlap = false;
  std::int32_t reach = PatchList[order[0]].lastoff;
  for (std::size_t k = 1; k < count && !overlap; ++k) {
    const TPatchInfo& patch = PatchList[order[k]];
    overlap = patch.firstoff <= reach;
    reach = std::max(reach, patch.lastoff);
  }
  if (!overlap) return 0;

  // A max tree of the last offsets over the sorted order. The records whose
  // first offset is at most A's last offset form a prefix of that order, and
  // those of them whose last offset reaches A's first offset overlap A.
  std::size_t leaves = 1;
  while (leaves < count) leaves *= 2;
  std::vector<std::int32_t> reaches(2 * leaves, std::numeric_limits<std::int32_t>::min());
  std::vector<std::int32_t> starts(count);
  for (std::size_t k = 0; k < count; ++k) {
    reaches[leaves + k] = PatchList[order[k]].lastoff;
    starts[k] = PatchList[order[k]].firstoff;
  }
  for (std::size_t node = leaves - 1; node > 0; --node) {
    reaches[node] = std::max(reaches[2 * node], reaches[2 * node + 1]);
  }

  std::vector<std::uint32_t> later;
  std::vector<std::size_t> pending;
  for (std::size_t a = 0; a < count; ++a) {
    const TPatchInfo& earlier = PatchList[a];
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
      const TPatchInfo& patch = PatchList[b];
      const bool completely = earlier.firstoff >= patch.firstoff && earlier.lastoff <= patch.lastoff;
      // At the first line the warning names, not at the line that ended the file.
      AddRow("WARNING: The " + Describe(earlier) +
                 (completely ? " is COMPLETELY overwritten by the " : " is partially overwritten by the ") +
                 Describe(patch),
             TSeverity::Warning, earlier.firstline);
    }
  }
  return 0;
}

int TPatcher::Statistics(const std::string& heading) {
  HandleIssue(heading, TSeverity::Note);
  if (!binary) return 0;
  // An empty file has no byte that could have changed, so its ratio is 0.00
  // rather than the result of a division by zero.
  const std::string ratio =
      binary->imagesize > 0 ? FormatRatio(binary->changed, binary->imagesize, 2) : "0.00";
  HandleIssue(std::to_string(binary->accessed) + " Byte(s) accessed, " + std::to_string(binary->changed) +
                  " Byte(s) modified in \"" + io_name + "\". (mod ratio >= " + ratio + "%)",
              TSeverity::Note);
  return 0;
}

}  // namespace velkorn
