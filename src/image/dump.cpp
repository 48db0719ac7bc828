// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/dump.h"

#include <cassert>

#include "image/executable.h"

namespace velkorn {

std::vector<std::uint8_t> DumpBytes(const TBinary& image, std::int32_t offset, std::int32_t length,
                                    std::int32_t dump_base) {
  assert(offset >= 0 && length >= 0 && std::int64_t{offset} + length <= image.imagesize);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(length));
  const TExecutable* const executable = image.AsExecutable();
  const std::int32_t end = offset + length;
  for (std::int32_t at = offset; at < end;) {
    const std::uint8_t low = image.data[static_cast<std::size_t>(at)];
    if (!executable || !executable->Relocations.Contains(at)) {
      bytes.push_back(low);
      ++at;
      continue;
    }
    // A relocated segment word as the program sees it when loaded at the
    // dump base; a word cut by the end of the range keeps its low byte.
    const std::uint8_t high = at + 1 < image.imagesize ? image.data[static_cast<std::size_t>(at) + 1] : 0;
    const auto word = static_cast<std::uint16_t>(low + 256u * high + static_cast<std::uint32_t>(dump_base));
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    if (end - at >= 2) bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    at += 2;
  }
  return bytes;
}

}  // namespace velkorn
