// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/wildcard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace velkorn::test {
namespace {

// The matching rule written as plainly as it is stated: runs of "*" and "?"
// taken together, then every occurrence of the literal that follows tried in
// turn. Exponential on hostile input; here it only checks the real matcher.
bool ReferenceMatch(std::string name, std::string pattern);

// Compares characters as they are, so both texts must already share one case, which ReferenceMatch
// sees to. A "*" run does not return to the loop: it settles the answer or hands the rest of both
// texts to a new call.
bool ReferenceWalk(const std::string& name, const std::string& pattern) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < pattern.size() && j < name.size()) {
    if (pattern[i] == '?') {
      ++i;
      ++j;
    } else if (pattern[i] == '*') {
      std::size_t q = 0;
      std::size_t end = i;
      while (end < pattern.size() && (pattern[end] == '*' || pattern[end] == '?')) {
        if (pattern[end] == '?') ++q;
        ++end;
      }
      // A run that ends the pattern takes the whole rest of the name if q characters are left: "A"
      // against "*?" gives 0 + 1 <= 1.
      if (end == pattern.size()) return j + q <= name.size();
      std::size_t literal_end = end;
      while (literal_end < pattern.size() && pattern[literal_end] != '*' && pattern[literal_end] != '?')
        ++literal_end;
      const std::string literal = pattern.substr(end, literal_end - end);
      // Starts q characters on to leave room for the "?"s, and steps by one so that overlapping
      // occurrences are tried too. For "ABAB" against "*AB" the hit at 0 leaves "AB" with no
      // pattern and fails; the hit at 2 leaves nothing and matches.
      for (std::size_t at = name.find(literal, j + q); at != std::string::npos;
           at = name.find(literal, at + 1)) {
        if (ReferenceWalk(name.substr(at + literal.size()), pattern.substr(literal_end))) return true;
      }
      return false;
    } else if (pattern[i] == name[j]) {
      ++i;
      ++j;
    } else {
      return false;
    }
  }
  if (i == pattern.size() && j == name.size()) return true;
  // With the name used up only stars may remain, as a "?" or a letter still needs a character.
  if (j == name.size()) return pattern.find_first_not_of('*', i) == std::string::npos;
  return false;
}

bool ReferenceMatch(std::string name, std::string pattern) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : pattern) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name == pattern || ReferenceWalk(name, pattern);
}

TEST(Wildcard, Characters) {
  EXPECT_TRUE(IsWildcardChar('*'));
  EXPECT_TRUE(IsWildcardChar('?'));
  EXPECT_FALSE(IsWildcardChar('.'));
  EXPECT_FALSE(IsWildcardChar(0));
  EXPECT_TRUE(HasWildcards("KEEN4*.EXE"));
  EXPECT_TRUE(HasWildcards("LEVEL?.CK4"));
  EXPECT_FALSE(HasWildcards("patch\\loader.bin"));
  EXPECT_FALSE(HasWildcards(""));
}

TEST(Wildcard, Matches) {
  const struct {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"keen4e.exe", "KEEN4*.EXE", true},
      {"KEEN4.EXE.BAK", "KEEN4*.EXE", false},
      {"KEEN4.EXE", "KEEN4*.EXE", true},
      {"LEVEL01.CK4", "*.CK?", true},
      {"LEVEL01.CK", "*.CK?", false},
      {"KEEN4E.EXE", "K*N*.EXE", true},
      {"A", "*?", true},
      {"", "*?", false},
      {"", "*", true},
      {".", "*", true},
      {"..", "*", true},
      {"", "", true},
      {"A", "", false},
      {"", "?", false},
      {"AB", "A**B", true},
      {"AXB", "A*?B", true},
      {"AB", "A*?B", false},
      {"ABAB", "*AB", true},
      {"ABABC", "*AB*C", true},
      {"KEEN4E.EXE", "keen4e.exe", true},
      {"KEEN4E.EXE", "KEEN4E.EX", false},
      {"KEEN4E.EX", "KEEN4E.EXE", false},
      {"MISSISSIPPI", "M*ISS*PI", true},
      {"MISSISSIPPI", "M*SS*SS*SS*", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.match);
    // The same rows tie the reference to hand-written answers, since the exhaustive test below
    // relies on it.
    EXPECT_EQ(ReferenceMatch(c.name, c.pattern), c.match);
  }
}

// Every pattern of up to 6 characters over A, b, * and ? against every name
// of up to 5 characters over a, B and c.
TEST(Wildcard, AgreesWithTheStatedRuleOnEverySmallCase) {
  auto all_texts = [](const std::string& alphabet, std::size_t max_length) {
    std::vector<std::string> texts = {""};
    // One round per length: the range [from, to) holds the longest texts so far. Its end is taken
    // before the pushes, because texts grows while k runs.
    for (std::size_t from = 0; texts.back().size() < max_length;) {
      const std::size_t to = texts.size();
      for (std::size_t k = from; k < to; ++k) {
        for (const char c : alphabet) texts.push_back(texts[k] + c);
      }
      from = to;
    }
    return texts;
  };
  // 5461 patterns times 364 names. The letters differ in case between the two alphabets, so none
  // match unless case is ignored, and c is in no pattern, so only a wildcard can cover it.
  const std::vector<std::string> patterns = all_texts("Ab*?", 6);
  const std::vector<std::string> names = all_texts("aBc", 5);
  int differences = 0;
  for (const std::string& pattern : patterns) {
    for (const std::string& name : names) {
      // The counter rises only on a disagreement; the first five are printed, the total is checked
      // at the end.
      if (MatchWildcard(name, pattern) != ReferenceMatch(name, pattern) && ++differences <= 5) {
        ADD_FAILURE() << "name \"" << name << "\" pattern \"" << pattern << "\"";
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(Wildcard, HostilePatternsAreDecided) {
  // The stated rule needs a vast number of tries for these; the matcher
  // must simply answer. Timing is measured in bench/.
  const std::string name(2000, 'A');
  std::string pattern;
  for (int k = 0; k < 40; ++k) pattern += "*A";
  EXPECT_FALSE(MatchWildcard(name, pattern + "*B"));
  EXPECT_TRUE(MatchWildcard(name + "B", pattern + "*B"));
  // Stars add nothing to the least length: 2001 question marks need one character more than the
  // name has, 2000 fit exactly.
  EXPECT_FALSE(MatchWildcard(name, std::string(300, '*') + std::string(2001, '?')));
  EXPECT_TRUE(MatchWildcard(name, std::string(300, '*') + std::string(2000, '?')));
}

}  // namespace
}  // namespace velkorn::test
