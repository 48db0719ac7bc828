// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <system_error>

#include "catalogue/private/ini_float.h"

namespace velkorn {

namespace {

template <typename TFloat>
TFloat ParseFloating(const std::string& text) {
  // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first: "
  // +1.5" is read from the "1".
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  // Also the result for a number out of range, such as "1e999", because from_chars then leaves
  // value untouched.
  TFloat value = 0;
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (result.ec == std::errc::invalid_argument) return 0;
  return value;
}

template <typename TFloat>
std::string FormatFloating(TFloat value) {
  char buffer[64] = {};
  // The shortest form of a double fits easily in 64 characters. No terminator is written, so
  // result.ptr marks the end.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

float ParseIniFloat(const std::string& text) { return ParseFloating<float>(text); }
double ParseIniDouble(const std::string& text) { return ParseFloating<double>(text); }
std::string FormatIniFloat(float value) { return FormatFloating(value); }
std::string FormatIniDouble(double value) { return FormatFloating(value); }

}  // namespace velkorn
