// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File name patterns with "*" (any run of characters) and "?" (any one
// character), matched against whole names ignoring letter case.

#include <string>

namespace velkorn {

// True for "*" and "?".
bool IsWildcardChar(int c);
bool HasWildcards(const std::string& text);

// Whether the whole name matches the pattern, ignoring ASCII letter case.
// Takes time proportional to name length times pattern length at worst, so
// hostile patterns ("*A*A*A*...B" against long names) stay fast.
bool MatchWildcard(const std::string& name, const std::string& pattern);

}  // namespace velkorn
