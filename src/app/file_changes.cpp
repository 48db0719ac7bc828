// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/file_changes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <span>

#include "image/binary.h"
#include "image/executable.h"

// A script of 200,000 one-byte patches gives about as many changes and
// records; comparing every change with every record took a minute. Here
// every step is linear: one pass over the bytes, the records sorted by
// offset in two passes of a radix sort, and one sweep over both.

namespace velkorn {

namespace {

constexpr std::int32_t WordBits = 64;

// One bit for each of eight bytes a and b hold: set where they differ.
std::uint64_t DifferingBytes(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t x = a ^ b;
  // The high bit of each byte: set when any of its bits is.
  const std::uint64_t high = ((x & Low7) + Low7) | x;
  // Gathers the eight high bits, byte i to bit i.
  return (((high >> 7) & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56;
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
        size(static_cast<std::int32_t>(
            std::min<std::size_t>(image.data.size(), static_cast<std::size_t>(std::max(image.imagesize, 0))))),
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
  }

  std::int32_t End() const { return end; }
  std::size_t RunCount() const { return Count(starts); }
  std::size_t ChangedBytes() const { return Count(changed); }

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
  static std::size_t Count(const std::vector<std::uint64_t>& bits) {
    std::size_t count = 0;
    for (const std::uint64_t word : bits) count += static_cast<std::size_t>(std::popcount(word));
    return count;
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
  std::vector<std::uint64_t> starts;  // the first offset of each run
};

struct TExtent {
  std::int32_t first = 0;
  std::int32_t last = 0;
  std::int32_t line = 0;
};

// One pass of a radix sort: stable, by the digit.
template <typename TDigit>
void SortByDigit(std::vector<TExtent>& extents, std::vector<TExtent>& buffer, std::size_t digits,
                 TDigit&& digit) {
  std::vector<std::uint32_t> starts(digits + 1, 0);
  for (const TExtent& extent : extents) ++starts[digit(extent) + 1];
  for (std::size_t d = 0; d < digits; ++d) starts[d + 1] += starts[d];
  for (const TExtent& extent : extents) buffer[starts[digit(extent)]++] = extent;
  extents.swap(buffer);
}

// The records that can cover a change, by first offset: first the low six
// bits, then the rest (no more digits than the image has words of 64
// bytes). A record that starts before the image counts from its start; one
// that starts after every change is left out.
std::vector<TExtent> SortedByFirstOffset(const std::vector<TPatchInfo>& records, std::int32_t end) {
  std::vector<TExtent> extents;
  extents.reserve(records.size());
  for (const TPatchInfo& record : records) {
    if (record.firstoff < end && record.lastoff >= 0 && record.lastoff >= record.firstoff)
      extents.push_back({std::max(record.firstoff, 0), record.lastoff, record.firstline});
  }
  std::vector<TExtent> buffer(extents.size());
  SortByDigit(extents, buffer, WordBits,
              [](const TExtent& extent) { return static_cast<std::size_t>(extent.first % WordBits); });
  SortByDigit(extents, buffer, static_cast<std::size_t>(end / WordBits) + 1,
              [](const TExtent& extent) { return static_cast<std::size_t>(extent.first / WordBits); });
  return extents;
}

// The first lines of the records over each change, ascending and each once;
// lasts holds the last offset of each change. Changes and records come in
// ascending order, so one sweep finds them: a record that ends before one
// change ends before every later one and is dropped for good, and each
// record is looked at once for each change it covers.
void AddLines(const std::vector<TPatchInfo>& records, const std::vector<std::int32_t>& lasts, std::int32_t end,
              TFileChanges& changes) {
  const std::vector<TExtent> sorted = SortedByFirstOffset(records, end);
  std::vector<std::int32_t>& lines = changes.rangeLines;
  lines.reserve(sorted.size());
  std::vector<TExtent> active;  // records that reach the current change
  std::size_t next = 0;
  for (std::size_t k = 0; k < changes.ranges.size(); ++k) {
    TChangedRange& range = changes.ranges[k];
    for (; next < sorted.size() && sorted[next].first <= lasts[k]; ++next) {
      if (sorted[next].last >= range.offset) active.push_back(sorted[next]);
    }
    std::erase_if(active, [&range](const TExtent& extent) { return extent.last < range.offset; });
    range.linesAt = static_cast<std::uint32_t>(lines.size());
    for (const TExtent& extent : active) lines.push_back(extent.line);
    if (active.size() > 1) {
      const auto begin = lines.begin() + static_cast<std::ptrdiff_t>(range.linesAt);
      std::sort(begin, lines.end());
      lines.erase(std::unique(begin, lines.end()), lines.end());
    }
  }
}

// The offsets of one ascending list that the other lacks, both ascending.
std::vector<std::int32_t> Missing(const std::vector<std::int32_t>& from, const std::vector<std::int32_t>& in) {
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
  std::vector<std::int32_t> lasts;  // of each change
  lasts.reserve(count);
  const std::size_t changed_bytes = map.ChangedBytes();
  changes.beforeBytes.resize(changed_bytes);
  changes.afterBytes.resize(changed_bytes);
  std::uint32_t before_at = 0;
  std::uint32_t after_at = 0;
  map.ForEachRun([&](std::int32_t first, std::int32_t run_end) {
    changes.ranges.push_back({first, before_at, after_at, 0});
    lasts.push_back(run_end - 1);
    for (const std::uint8_t byte : map.Before(first, run_end)) changes.beforeBytes[before_at++] = byte;
    for (const std::uint8_t byte : map.After(first, run_end)) changes.afterBytes[after_at++] = byte;
  });
  changes.beforeBytes.resize(before_at);
  changes.afterBytes.resize(after_at);
  AddLines(records, lasts, map.End(), changes);
  return changes;
}

}  // namespace velkorn
