// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace velkorn {

// The bytes as a JSON string, quotes included: each byte is one character
// (Latin-1), control characters are escaped, so decoding the string as
// Latin-1 gives the bytes back.
std::string JsonString(const std::string& text);

// A text of the system's (a path) as a JSON string, quotes included: its
// UTF-8 characters as they are, control characters escaped, and U+FFFD for
// each byte that belongs to no UTF-8 character. `exact` becomes false when
// there was such a byte, so that the string does not give the bytes back.
std::string JsonUtf8String(const std::string& text, bool& exact);

}  // namespace velkorn
