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

int TPatcher::AddPatch(const TPatchInfo& patch) {
  // Script lines start at 1: a last line of 0 means no value was written.
  // Without a file nothing was written either, and such a record would be
  // checked against the patches of the next file.
  if (!binary || patch.lastline == 0 || patch.lastoff < patch.firstoff) return 0;
  PatchList.push_back(patch);
  return 0;
}

int TPatcher::CheckPatches() {
  for (std::size_t a = 0; a < PatchList.size(); ++a) {
    const TPatchInfo& earlier = PatchList[a];
    for (std::size_t b = a + 1; b < PatchList.size(); ++b) {
      const TPatchInfo& later = PatchList[b];
      if (earlier.firstoff > later.lastoff || later.firstoff > earlier.lastoff) continue;
      const bool completely = earlier.firstoff >= later.firstoff && earlier.lastoff <= later.lastoff;
      HandleIssue("WARNING: The " + Describe(earlier) +
                      (completely ? " is COMPLETELY overwritten by the " : " is partially overwritten by the ") +
                      Describe(later),
                  TSeverity::Warning);
    }
  }
  return 0;
}

int TPatcher::Statistics(const std::string& heading) {
  HandleIssue(heading, TSeverity::Note);
  if (!binary) return 0;
  // An empty file has no byte that could have changed, so its ratio is 0.00
  // rather than the result of a division by zero.
  const std::string ratio = binary->imagesize > 0 ? FormatRatio(binary->changed, binary->imagesize, 2) : "0.00";
  HandleIssue(std::to_string(binary->accessed) + " Byte(s) accessed, " + std::to_string(binary->changed) +
                  " Byte(s) modified in \"" + io_name + "\". (mod ratio >= " + ratio + "%)",
              TSeverity::Note);
  return 0;
}

}  // namespace velkorn
