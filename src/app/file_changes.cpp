// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/file_changes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <span>

#include "image/binary.h"
#include "image/executable.h"

// A script of 200,000 one-byte patches gives about as many changes and
// records; comparing every change with every record took a minute. Here
// every step is linear: one pass over the bytes marks the changes in a bit
// set, and each record finds the changes it covers in that set, in
// constant time, without a search or a sort.

namespace velkorn {

namespace {

constexpr std::int32_t WordBits = 64;
// Unsigned offsets to words and bits, as shifts and masks.
constexpr std::uint32_t WordShift = 6;
constexpr std::uint32_t BitMask = 63;

// One bit for each of eight bytes a and b hold: set where they differ.
std::uint64_t DifferingBytes(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t x = a ^ b;
  // The high bit of each byte: set when any of its bits is.
  const std::uint64_t high = ((x & Low7) + Low7) | x;
  // Gathers the eight high bits, byte i to bit i.
  return (((high >> 7) & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56;
}

// The set bits of a word. std::popcount is a library call on the x86-64
// baseline (no POPCNT instruction), and every patch record asks twice.
std::uint32_t CountBits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<std::uint32_t>((x * 0x0101010101010101ull) >> 56);
}

std::uint64_t Load(const std::uint8_t* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  // Byte i must become bit i: the first byte is the low one.
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The changed offsets of the image, one bit each, and the runs they form:
// first the bytes inserted in front (which have no old counterpart), then
// every run of neighbouring bytes that differ from the original byte that
// many bytes earlier. A byte past the end of the original counts as
// changed; so does one the image no longer has, which only a shrinking
// image could leave.
class TChangeMap {
 public:
  TChangeMap(const TFileOrigin& origin, const TBinary& image)
      : now(image.data.data()),
        was(origin.bytes.data()),
        size(static_cast<std::int32_t>(std::min<std::size_t>(
            image.data.size(), static_cast<std::size_t>(std::max(image.imagesize, 0))))),
        inserted(std::clamp(origin.insertedBytes, 0, size)),
        oldEnd(static_cast<std::int32_t>(origin.bytes.size()) + inserted),
        end(std::max(size, oldEnd)) {
    const auto words = static_cast<std::size_t>((end + WordBits - 1) / WordBits);
    changed.assign(words, 0);
    starts.assign(words, 0);
    MarkChanged();
    std::uint64_t carry = 0;  // whether the last offset of the word before changed
    for (std::size_t w = 0; w < words; ++w) {
      starts[w] = changed[w] & ~((changed[w] << 1) | carry);
      carry = changed[w] >> (WordBits - 1);
    }
    // The inserted bytes are a change of their own, even when the byte
    // after them changed too.
    if (inserted > 0 && inserted < end && IsChanged(inserted))
      starts[static_cast<std::size_t>(inserted / WordBits)] |= std::uint64_t{1} << (inserted % WordBits);
    startsBefore.assign(words + 1, 0);
    for (std::size_t w = 0; w < words; ++w) startsBefore[w + 1] = startsBefore[w] + CountBits(starts[w]);
  }

  std::size_t RunCount() const { return startsBefore.back(); }
  std::size_t ChangedBytes() const {
    std::size_t count = 0;
    for (const std::uint64_t word : changed) count += CountBits(word);
    return count;
  }

  // The runs that the offsets first to last (inclusive) meet, as the index
  // of the first and one past the last; an empty span when they meet none.
  struct TRunSpan {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
  };
  TRunSpan RunsMet(std::int32_t first, std::int32_t last) const {
    first = std::max(first, 0);
    last = std::min(last, end - 1);
    if (first > last) return {};
    const auto from = static_cast<std::uint32_t>(first);
    const auto to = static_cast<std::uint32_t>(last);
    const std::uint32_t begun = RunsBegunBy(from);
    // A run that holds the first offset began before it or at it.
    const auto held = static_cast<std::uint32_t>((changed[from >> WordShift] >> (from & BitMask)) & 1);
    const std::uint32_t begin = begun - held;
    return {begin, std::max(begin, to == from ? begun : RunsBegunBy(to))};
  }

  // on_run(first, end) for each run, ascending.
  template <typename TOnRun>
  void ForEachRun(TOnRun&& on_run) const {
    for (std::size_t w = 0; w < starts.size(); ++w) {
      for (std::uint64_t bits = starts[w]; bits != 0; bits &= bits - 1) {
        const auto first = static_cast<std::int32_t>(w) * WordBits + std::countr_zero(bits);
        on_run(first, RunEnd(first));
      }
    }
  }

  std::span<const std::uint8_t> Before(std::int32_t first, std::int32_t run_end) const {
    const std::int32_t from = std::max(first, inserted);
    const std::int32_t to = std::min(run_end, oldEnd);
    if (to <= from) return {};
    return {was + (from - inserted), static_cast<std::size_t>(to - from)};
  }
  std::span<const std::uint8_t> After(std::int32_t first, std::int32_t run_end) const {
    const std::int32_t to = std::min(run_end, size);
    if (to <= first) return {};
    return {now + first, static_cast<std::size_t>(to - first)};
  }

 private:
  // The runs that start at or before the offset.
  std::uint32_t RunsBegunBy(std::uint32_t offset) const {
    const std::uint64_t up_to = ~std::uint64_t{0} >> (BitMask - (offset & BitMask));
    return startsBefore[offset >> WordShift] + CountBits(starts[offset >> WordShift] & up_to);
  }

  bool IsChanged(std::int32_t offset) const {
    return (changed[static_cast<std::size_t>(offset / WordBits)] >> (offset % WordBits)) & 1;
  }

  void MarkChanged() {
    const std::int32_t both_end = std::min(size, oldEnd);  // offsets both have
    for (std::size_t w = 0; w < changed.size(); ++w) {
      const auto from = static_cast<std::int32_t>(w) * WordBits;
      const std::int32_t to = std::min(from + WordBits, end);
      std::uint64_t bits = 0;
      std::int32_t at = from;
      // Eight bytes at a time where both images have them.
      if (from >= inserted) {
        for (; at + 8 <= std::min(to, both_end); at += 8)
          bits |= DifferingBytes(Load(now + at), Load(was + (at - inserted))) << (at - from);
      }
      for (; at < to; ++at) {
        const bool differs = at < inserted || at >= both_end || now[at] != was[at - inserted];
        bits |= std::uint64_t{differs} << (at - from);
      }
      changed[w] = bits;
    }
  }

  // Where the run that starts at first ends: at the next offset that did
  // not change or starts a run of its own.
  std::int32_t RunEnd(std::int32_t first) const {
    const std::int32_t from = first + 1;
    auto w = static_cast<std::size_t>(from / WordBits);
    if (w >= changed.size()) return end;
    std::uint64_t stops = (~changed[w] | starts[w]) & (~std::uint64_t{0} << (from % WordBits));
    while (stops == 0) {
      if (++w == changed.size()) return end;
      stops = ~changed[w] | starts[w];
    }
    return std::min(static_cast<std::int32_t>(w) * WordBits + std::countr_zero(stops), end);
  }

  const std::uint8_t* now = nullptr;
  const std::uint8_t* was = nullptr;
  std::int32_t size = 0;      // of the image as it is
  std::int32_t inserted = 0;  // bytes in front that the original did not have
  std::int32_t oldEnd = 0;    // where the original's bytes end, in today's offsets
  std::int32_t end = 0;       // of the offsets compared
  std::vector<std::uint64_t> changed;
  std::vector<std::uint64_t> starts;        // the first offset of each run
  std::vector<std::uint32_t> startsBefore;  // runs begun before each word
};

// The first lines of the records over each change, ascending and each once.
// Each record finds the changes it covers in the map; the lines are counted
// per change, then placed (a counting sort by change), then sorted within
// each change.
void AddLines(const std::vector<TPatchInfo>& records, const TChangeMap& map, TFileChanges& changes) {
  const std::size_t count = changes.ranges.size();
  // The lines of change k are counted at ends[k + 1], then placed from
  // ends[k] on, which leaves ends[k] where they end.
  std::vector<std::uint32_t> ends(count + 1, 0);
  for (const TPatchInfo& record : records) {
    const auto met = map.RunsMet(record.firstoff, record.lastoff);
    for (std::uint32_t k = met.begin; k < met.end; ++k) ++ends[k + 1];
  }
  for (std::size_t k = 0; k < count; ++k) ends[k + 1] += ends[k];
  std::vector<std::int32_t>& lines = changes.rangeLines;
  lines.resize(ends[count]);
  for (const TPatchInfo& record : records) {
    const auto met = map.RunsMet(record.firstoff, record.lastoff);
    for (std::uint32_t k = met.begin; k < met.end; ++k) lines[ends[k]++] = record.firstline;
  }
  // Records come in the order they were applied, mostly that of their lines.
  std::uint32_t kept = 0;
  std::uint32_t start = 0;
  for (std::size_t k = 0; k < count; ++k) {
    changes.ranges[k].linesAt = kept;
    // Most changes have one line or none.
    if (ends[k] - start <= 1) {
      if (ends[k] > start) lines[kept++] = lines[start];
    } else {
      const auto begin = lines.begin() + static_cast<std::ptrdiff_t>(start);
      const auto end = lines.begin() + static_cast<std::ptrdiff_t>(ends[k]);
      if (!std::is_sorted(begin, end)) std::sort(begin, end);
      kept = static_cast<std::uint32_t>(
          std::copy(begin, std::unique(begin, end), lines.begin() + static_cast<std::ptrdiff_t>(kept)) -
          lines.begin());
    }
    start = ends[k];
  }
  lines.resize(kept);
}

// The offsets of one ascending list that the other lacks, both ascending.
std::vector<std::int32_t> Missing(const std::vector<std::int32_t>& from,
                                  const std::vector<std::int32_t>& in) {
  std::vector<std::int32_t> missing;
  std::set_difference(from.begin(), from.end(), in.begin(), in.end(), std::back_inserter(missing));
  return missing;
}

void CompareRelocations(const TFileOrigin& origin, const TExecutable& image, TFileChanges& changes) {
  std::vector<std::int32_t> before = origin.relocations;
  for (std::int32_t& offset : before) offset = StepOffset(offset, origin.insertedBytes);
  const std::vector<std::int32_t> after = image.Relocations.Members(image.imagesize);
  changes.relocationsAdded = Missing(after, before);
  changes.relocationsRemoved = Missing(before, after);
  changes.overlayOffset = image.OverlayOffset;
  changes.overlayBytes = image.OverlayBytes;
}

}  // namespace

TFileOrigin OriginOf(const TBinary& image, const std::string& read_from) {
  TFileOrigin origin{image.data, read_from, 0, {}};
  origin.bytes.resize(static_cast<std::size_t>(std::max(image.imagesize, 0)));
  if (const TExecutable* executable = image.AsExecutable())
    origin.relocations = executable->Relocations.Members(image.imagesize);
  return origin;
}

TFileChanges CompareImages(const TFileOrigin& origin, const TBinary& image,
                           const std::vector<TPatchInfo>& records) {
  TFileChanges changes;
  changes.readFrom = origin.readFrom;
  changes.executable = image.IsExecutable();
  changes.sizeBefore = static_cast<std::int64_t>(origin.bytes.size());
  changes.sizeAfter = image.imagesize;
  changes.insertedBytes = origin.insertedBytes;
  if (const TExecutable* executable = image.AsExecutable()) CompareRelocations(origin, *executable, changes);

  const TChangeMap map(origin, image);
  // Every buffer is allocated once, at its full size.
  const std::size_t count = map.RunCount();
  changes.ranges.reserve(count);
  const std::size_t changed_bytes = map.ChangedBytes();
  changes.beforeBytes.resize(changed_bytes);
  changes.afterBytes.resize(changed_bytes);
  std::uint32_t before_at = 0;
  std::uint32_t after_at = 0;
  map.ForEachRun([&](std::int32_t first, std::int32_t run_end) {
    changes.ranges.push_back({first, before_at, after_at, 0});
    for (const std::uint8_t byte : map.Before(first, run_end)) changes.beforeBytes[before_at++] = byte;
    for (const std::uint8_t byte : map.After(first, run_end)) changes.afterBytes[after_at++] = byte;
  });
  changes.beforeBytes.resize(before_at);
  changes.afterBytes.resize(after_at);
  AddLines(records, map, changes);
  return changes;
}

}  // namespace velkorn
