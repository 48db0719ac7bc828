// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace velkorn {

// The bytes as a JSON string, quotes included: each byte is one character
// (Latin-1), control characters are escaped, so decoding the string as
// Latin-1 gives the bytes back.
std::string JsonString(const std::string& text);

}  // namespace velkorn
