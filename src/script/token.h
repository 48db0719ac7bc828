// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Functions on token texts, used by every command handler.

#include <cstdint>
#include <string>
#include <string_view>

#include "stream/text.h"

namespace velkorn {

// General text-to-number conversion: optional sign, then "$" hex, "%" binary
// or decimal digits; the rest of the text is ignored; wraps at 32 bits.
std::int32_t ParseInteger(const std::string& text);
// As ParseInteger, but a leading "0x" / "0X" makes every such prefix "$".
std::int32_t ParseNumber(const std::string& text);
bool IsNumber(const std::string& text);
// IsNumber and ParseNumber in one reading of the text: whether it is a
// number, and then its value.
bool ReadNumber(const std::string& text, std::int32_t& value);
// As ReadNumber, for a token read as a view.
bool ReadNumber(std::string_view text, std::int32_t& value);
// Starts and ends with a double quote (a lone quote counts).
inline bool IsQuoted(std::string_view text) {
  return !text.empty() && text.front() == '"' && text.back() == '"';
}
// Expands backslash escapes: \0 \a \b \t \n \r, any other character stands
// for itself, a trailing backslash is dropped.
std::string Unescape(std::string_view text);

}  // namespace velkorn
