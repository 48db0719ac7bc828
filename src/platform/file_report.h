// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a run changed in one finished file, as the core hands it to a front
// end (TToolkit::FileFinished).

#include <cstdint>
#include <string>
#include <vector>

namespace velkorn {

struct TChangedRange {
  std::int32_t offset = 0;           // in the finished image
  std::vector<std::uint8_t> before;  // empty for bytes inserted in front
  std::vector<std::uint8_t> after;
  std::vector<std::int32_t> lines;  // first lines of the patch records over it
};

struct TFileChanges {
  std::string name;      // as the script or the catalogue gave it
  std::string readFrom;  // "" for a file that %MAKEFILE created
  std::string savedTo;   // "" when it was not saved
  bool executable = false;
  std::int64_t sizeBefore = 0;     // image bytes: for an executable the load
  std::int64_t sizeAfter = 0;      // image, where script offsets count
  std::int32_t insertedBytes = 0;  // paragraphs put in front (%NEWPARAS)
  std::vector<TChangedRange> ranges;
};

}  // namespace velkorn
