// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of wildcard matching on hostile patterns: many stars, each followed
// by a literal that occurs everywhere in the name, and a final literal that
// occurs nowhere. Trying every occurrence for every star would take time
// growing like name length to the power of the star count; the matcher must
// stay near name length times pattern length.

#include <benchmark/benchmark.h>

#include <string>

#include "catalogue/wildcard.h"

namespace velkorn {
namespace {

std::string StarsAndLetters(int stars) {
  std::string pattern;
  for (int k = 0; k < stars; ++k) pattern += "*A";
  return pattern + "*B";
}

// Arguments: name length, number of stars.
void BM_MatchWildcardHostile(benchmark::State& state) {
  const std::string name(static_cast<std::size_t>(state.range(0)), 'a');
  const std::string pattern = StarsAndLetters(static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(MatchWildcard(name, pattern));
}
BENCHMARK(BM_MatchWildcardHostile)->Args({255, 16})->Args({255, 64})->Args({4096, 64})->Args({65536, 256});

// One star before a long literal that fails only at its last character:
// every start position is tried against most of the literal.
void BM_MatchWildcardLongLiteral(benchmark::State& state) {
  const std::string name(static_cast<std::size_t>(state.range(0)), 'a');
  const std::string pattern = "*" + std::string(static_cast<std::size_t>(state.range(1)), 'A') + "B";
  for (auto _ : state) benchmark::DoNotOptimize(MatchWildcard(name, pattern));
}
BENCHMARK(BM_MatchWildcardLongLiteral)->Args({255, 64})->Args({4096, 256});

// A star run with question marks that leaves one character too few.
void BM_MatchWildcardQuestionMarks(benchmark::State& state) {
  const std::string name(static_cast<std::size_t>(state.range(0)), 'a');
  const std::string pattern =
      std::string(64, '*') + std::string(static_cast<std::size_t>(state.range(0)) + 1, '?');
  for (auto _ : state) benchmark::DoNotOptimize(MatchWildcard(name, pattern));
}
BENCHMARK(BM_MatchWildcardQuestionMarks)->Arg(255)->Arg(4096);

// The everyday case: a catalogue pattern against a directory's names.
void BM_MatchWildcardCatalogue(benchmark::State& state) {
  const std::string names[] = {"KEEN4E.EXE", "keen4c.exe", "GAMEMAPS.CK4", "EGAGRAPH.CK4", "README.TXT"};
  for (auto _ : state) {
    for (const std::string& name : names) benchmark::DoNotOptimize(MatchWildcard(name, "KEEN4*.EXE"));
  }
}
BENCHMARK(BM_MatchWildcardCatalogue);

}  // namespace
}  // namespace velkorn
