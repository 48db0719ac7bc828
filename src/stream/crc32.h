// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The CRC-32 that zip, PNG and most tools show for a file (polynomial
// 0xEDB88320, reflected, starting and ending with all bits inverted), so a
// value in a script header can be checked with any of them. Computed here
// rather than by zlib: the browser build of the core leaves zlib out.

#include <cstdint>
#include <span>

namespace velkorn {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace velkorn
