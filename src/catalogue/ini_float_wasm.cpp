// SPDX-License-Identifier: GPL-3.0-or-later
// The floating values of the INI reader for the WebAssembly build, whose C++
// library (emscripten's libc++) has no floating std::from_chars or
// std::to_chars. Its C library knows only the "C" locale, so strtod reads as
// from_chars does; the shortest text is searched digit by digit and laid out
// as to_chars lays it out (a plain "%g" is not that: 100 would print 1e+02).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "catalogue/private/ini_float.h"

namespace velkorn {

namespace {

template <typename TFloat>
TFloat ParseFloating(const std::string& text, TFloat (*read)(const char*, char**)) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  const std::size_t digits = negative ? i + 1 : i;
  // from_chars reads no hexadecimal form: "0x10" is the 0 before the x.
  if (digits + 1 < text.size() && text[digits] == '0' &&
      (text[digits + 1] == 'x' || text[digits + 1] == 'X')) {
    return negative ? -TFloat(0) : TFloat(0);
  }
  const std::string number = text.substr(i);
  char* end = nullptr;
  errno = 0;
  const TFloat value = read(number.c_str(), &end);
  // Out of range, from_chars leaves the value alone: 0 here.
  if (end == number.c_str() || errno == ERANGE) return 0;
  return value;
}

// Shortest digits in "%e" form, laid out plain or with an exponent.
template <typename TFloat>
std::string FormatFloating(TFloat value, int max_digits, TFloat (*read)(const char*, char**)) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  char buffer[64] = {};
  for (int digits = 1; digits <= max_digits; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, static_cast<double>(value));
    if (read(buffer, nullptr) == value) break;
  }
  // buffer: [-]D[.DDD]e(+|-)XX
  const std::string text = buffer;
  const std::size_t e = text.find('e');
  std::string sign;
  std::string mantissa;
  for (std::size_t at = 0; at < e; ++at) {
    if (text[at] == '-') {
      sign = "-";
    } else if (text[at] != '.') {
      mantissa += text[at];
    }
  }
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  const int exponent = std::atoi(text.c_str() + e + 1);
  const auto count = static_cast<int>(mantissa.size());

  std::string scientific = mantissa.substr(0, 1);
  if (count > 1) scientific += "." + mantissa.substr(1);
  const int magnitude = exponent < 0 ? -exponent : exponent;
  scientific += exponent < 0 ? "e-" : "e+";
  if (magnitude < 10) scientific += '0';
  scientific += std::to_string(magnitude);

  std::string fixed;
  if (exponent < 0) {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  } else if (count <= exponent + 1) {
    fixed = mantissa + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
  } else {
    const auto point = static_cast<std::size_t>(exponent + 1);
    fixed = mantissa.substr(0, point) + "." + mantissa.substr(point);
  }
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace

float ParseIniFloat(const std::string& text) { return ParseFloating<float>(text, std::strtof); }
double ParseIniDouble(const std::string& text) { return ParseFloating<double>(text, std::strtod); }
std::string FormatIniFloat(float value) { return FormatFloating<float>(value, 9, std::strtof); }
std::string FormatIniDouble(double value) { return FormatFloating<double>(value, 17, std::strtod); }

}  // namespace velkorn
