// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream/crc32.h"

#include <array>

namespace velkorn {

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table = {};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t value = n;
    // Each round shifts out one bit and applies the polynomial if that bit was set. For n = 128
    // seven shifts leave 1, and the eighth gives 0xEDB88320.
    for (int bit = 0; bit < 8; ++bit) value = (value & 1u) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
    table[n] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> Table = MakeTable();

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  // The low byte of the running value selects the entry, which replaces eight single-bit steps.
  // Empty input skips the loop and gives 0.
  for (const std::uint8_t byte : bytes) crc = Table[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace velkorn
