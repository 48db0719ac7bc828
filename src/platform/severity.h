// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How much a log row matters. The numbers are part of the program's output:
// they are the "severity" of a `--json` row, and warning to image message
// is the order of the icons in the icon strip.

#include <cstdint>

namespace velkorn {

enum class TSeverity : std::int8_t {
  Plain = -1,  // a row without tag or icon
  Warning = 0,
  Error = 1,
  Note = 2,
  ImageMessage = 3,  // a message a file image raised, under its header row
};

constexpr int SeverityNumber(TSeverity severity) { return static_cast<int>(severity); }

}  // namespace velkorn
