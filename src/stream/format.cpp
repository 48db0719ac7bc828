// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream/format.h"

#include <cmath>

namespace velkorn {

std::string FormatHex(std::int32_t value) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  auto bits = static_cast<std::uint32_t>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), Digits[bits & 15u]);
    bits >>= 4;
  } while (bits != 0);
  return "$" + digits;
}

std::string FormatHexDec(std::int32_t value) {
  return FormatHex(value) + " (=" + std::to_string(value) + ")";
}

std::string FormatByte(std::uint8_t value) {
  if (value >= 32 && value <= 126) {
    return FormatHex(value) + " (=" + std::to_string(value) + " ='" + static_cast<char>(value) + "')";
  }
  if (value < 10) return std::to_string(value);
  return FormatHexDec(value);
}

std::string FormatRatio(std::int32_t part, std::int32_t whole, std::uint8_t decimals) {
  double ratio = 100.0 * static_cast<double>(part) / static_cast<double>(whole);
  // A whole of 0 has no ratio; callers choose their own text for it. Keep the
  // conversions below defined all the same.
  if (!std::isfinite(ratio)) ratio = 0.0;
  // The integer part and the digits are both cut, never rounded: 2 of 3 is 66.66.
  std::string text = std::to_string(static_cast<long long>(std::trunc(ratio)));
  if (decimals == 0) return text + ".";
  const double scaled = std::fabs(ratio * std::pow(10.0, decimals));
  // Beyond 2^63 the digits are meaningless anyway; keep the conversion defined.
  auto fraction = scaled < 9.0e18 ? static_cast<unsigned long long>(scaled) : 0ull;
  std::string digits(decimals, '0');
  for (int i = decimals - 1; i >= 0; --i) {
    digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return text + "." + digits;
}

}  // namespace velkorn
