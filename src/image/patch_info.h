// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velkorn {

// Extent of one applied patch command, for the overlap check.
struct TPatchInfo {
  std::int32_t firstline = 0;  // script line where the command begins
  std::int32_t lastline = 0;   // line of the last value written; 0 while none
  std::int32_t firstoff = 0;   // first offset the command writes
  std::int32_t lastoff = 0;    // last offset written, inclusive
};

}  // namespace velkorn
