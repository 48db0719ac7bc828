// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Floating values of the INI reader, once per system: ini_float.cpp with the
// standard library's exact conversions, ini_float_wasm.cpp where its C++
// library has none for floating values (emscripten's).

#include <string>

namespace velkorn {

// Text to a floating value the C way ("1.5", "-2e3", " 7"), independent of
// the locale; text that does not start with a number gives 0.
float ParseIniFloat(const std::string& text);
double ParseIniDouble(const std::string& text);

// The shortest text that reads back as the same value, in the form
// std::to_chars gives: plain digits ("100", "0.001") or an exponent
// ("1e+20"), whichever is shorter, plain digits when both are as long.
std::string FormatIniFloat(float value);
std::string FormatIniDouble(double value);

}  // namespace velkorn
