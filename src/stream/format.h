// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The number texts of every message: offsets as "$1A (=26)", byte values as
// "$41 (=65 ='A')", and the modification ratio.

#include <cstdint>
#include <string>

namespace velkorn {

// "$" + upper-case hex digits of the value taken as unsigned, no leading zeros.
std::string FormatHex(std::int32_t value);
// FormatHex + " (=" + signed decimal + ")".
std::string FormatHexDec(std::int32_t value);
// Printable bytes with their character, small control bytes as one digit.
std::string FormatByte(std::uint8_t value);
// 100 * part / whole with exactly `decimals` digits, cut toward zero.
std::string FormatRatio(std::int32_t part, std::int32_t whole, std::uint8_t decimals);

}  // namespace velkorn
