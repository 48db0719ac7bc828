// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: a file name and a pattern (the input split at its first
// zero byte). The matcher must agree with a plain table of which prefixes
// of the name match which prefixes of the pattern, ignoring ASCII case.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/wildcard.h"
#include "fuzz_folder.h"

namespace {

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool Reference(const std::string& name, const std::string& pattern) {
  // row[j]: the name's first i characters match the pattern's first j.
  std::vector<char> row(pattern.size() + 1, 0);
  row[0] = 1;
  for (std::size_t j = 1; j <= pattern.size(); ++j) row[j] = row[j - 1] && pattern[j - 1] == '*';
  for (std::size_t i = 1; i <= name.size(); ++i) {
    std::vector<char> next(pattern.size() + 1, 0);
    for (std::size_t j = 1; j <= pattern.size(); ++j) {
      const char p = pattern[j - 1];
      if (p == '*') {
        next[j] = next[j - 1] || row[j];
      } else if (p == '?' || Fold(p) == Fold(name[i - 1])) {
        next[j] = row[j - 1];
      }
    }
    row.swap(next);
  }
  return row[pattern.size()] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const velkorn::fuzz::TSplit input = velkorn::fuzz::SplitAtZero(data, size);
  const bool matched = velkorn::MatchWildcard(input.first, input.second);
  // The table takes name times pattern steps; longer inputs check only speed.
  if (input.first.size() * input.second.size() <= 1u << 20 &&
      matched != Reference(input.first, input.second)) {
    std::abort();
  }
  if (velkorn::HasWildcards(input.second) != (input.second.find_first_of("*?") != std::string::npos))
    std::abort();
  return 0;
}
