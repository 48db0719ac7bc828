// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/wildcard.h"

#include <algorithm>
#include <cstddef>

#include "stream/text.h"

namespace velkorn {

bool IsWildcardChar(int c) { return c == '*' || c == '?'; }

bool HasWildcards(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return IsWildcardChar(c); });
}

// A star can take any run of name characters, so the only choice to revisit
// on a mismatch is how much the latest star took: an earlier star never needs
// to take more, because whatever the later part of the pattern can match
// from a later position, the latest star can reach as well. That makes one
// remembered star enough, and the walk linear per star position instead of
// exponential in the number of stars.
bool MatchWildcard(const std::string& name, const std::string& pattern) {
  const std::size_t name_length = name.size();
  const std::size_t pattern_length = pattern.size();
  std::size_t i = 0;  // pattern
  std::size_t j = 0;  // name
  std::size_t star = std::string::npos;
  std::size_t star_name = 0;  // name position the latest star's run ends at
  while (j < name_length) {
    if (i < pattern_length && pattern[i] == '*') {
      star = i++;
      star_name = j;
    } else if (i < pattern_length &&
               (pattern[i] == '?' || ToUpperAscii(pattern[i]) == ToUpperAscii(name[j]))) {
      ++i;
      ++j;
    } else if (star != std::string::npos) {
      i = star + 1;
      j = ++star_name;
    } else {
      return false;
    }
  }
  while (i < pattern_length && pattern[i] == '*') ++i;
  return i == pattern_length;
}

}  // namespace velkorn
