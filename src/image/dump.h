// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bytes of an image range as a dump file holds them.

#include <cstdint>
#include <vector>

namespace velkorn {

class TBinary;

// The `length` bytes from `offset`, the range inside the image. A data file
// gives them as they are; an executable gives each relocated segment word
// as the program sees it when loaded at segment `dump_base` (its low 16
// bits count, the sum wraps at 16 bits). A relocated word cut by the end of
// the range gives its low byte; a range that starts on the second byte of
// one gives that byte as it is.
std::vector<std::uint8_t> DumpBytes(const TBinary& image, std::int32_t offset, std::int32_t length,
                                    std::int32_t dump_base);

}  // namespace velkorn
