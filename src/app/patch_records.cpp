// SPDX-License-Identifier: GPL-3.0-or-later
// The extents of the patch commands applied to the current file, the rows of
// the check for patches that overwrite each other, and the statistics of a
// file.

#include <algorithm>
#include <cstdint>
#include <new>

#include "app/patcher.h"
#include "image/binary.h"
#include "image/patch_tracking.h"
#include "stream/format.h"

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

// One warning row per overlapping pair, in the order FindOverlaps finds them.
int TPatcher::CheckPatches() {
  FindOverlaps(PatchList, [this](const TOverlap& overlap) {
    const TPatchInfo& earlier = PatchList[overlap.earlier];
    const TPatchInfo& patch = PatchList[overlap.later];
    // At the first line the warning names, not at the line that ended the file.
    AddRow("WARNING: The " + Describe(earlier) +
               (overlap.completely ? " is COMPLETELY overwritten by the "
                                   : " is partially overwritten by the ") +
               Describe(patch),
           TSeverity::Warning, earlier.firstline);
  });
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
