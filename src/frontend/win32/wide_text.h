// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text at the Windows API is UTF-16; inside Velkorn it is UTF-8.

#include <string>
#include <string_view>

namespace velkorn::win32 {

// UTF-8 to UTF-16; text that is not UTF-8 is read as Latin-1.
std::wstring Widen(std::string_view text);
// UTF-16 to UTF-8.
std::string Narrow(std::wstring_view text);
// A log row's bytes as text: UTF-8 where they are valid UTF-8, else one
// character per byte (names and texts from DOS files are often Latin-1 or a
// code page, and should not turn into replacement marks).
std::wstring DecodeRowText(std::string_view text);

}  // namespace velkorn::win32
