// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison behind --changes against its plain definition, worked out
// byte by byte and record by record: runs that cross the 64-byte words of
// its bit sets, records before, across and after the image, bytes inserted
// in front, and images that grew or shrank behind the original's end.

#include "app/file_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "image/binary.h"

namespace velkorn::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

struct TChange {
  std::int32_t offset = 0;
  TBytes before;
  TBytes after;
  std::vector<std::int32_t> lines;
  bool operator==(const TChange&) const = default;
};

std::vector<std::int32_t> LinesOver(const std::vector<TPatchInfo>& records, std::int32_t first,
                                    std::int32_t last) {
  std::vector<std::int32_t> lines;
  for (const TPatchInfo& record : records) {
    if (record.firstoff <= last && record.lastoff >= first) lines.push_back(record.firstline);
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// The definition: the inserted bytes are one change; after them every
// offset compares with the original byte that many bytes earlier, an offset
// that only one side has counts as changed, and neighbouring changed
// offsets are one change.
std::vector<TChange> Expected(const TBytes& old_bytes, std::int32_t inserted, const TBytes& now,
                              const std::vector<TPatchInfo>& records) {
  std::vector<TChange> changes;
  const auto size = static_cast<std::int32_t>(now.size());
  const auto old_end = static_cast<std::int32_t>(old_bytes.size()) + inserted;
  if (inserted > 0)
    changes.push_back(
        {0, {}, TBytes(now.begin(), now.begin() + inserted), LinesOver(records, 0, inserted - 1)});
  const auto differs = [&](std::int32_t at) {
    return at >= size || at >= old_end ||
           now[static_cast<std::size_t>(at)] != old_bytes[static_cast<std::size_t>(at - inserted)];
  };
  for (std::int32_t at = inserted; at < std::max(size, old_end);) {
    if (!differs(at)) {
      ++at;
      continue;
    }
    TChange change;
    change.offset = at;
    for (; at < std::max(size, old_end) && differs(at); ++at) {
      if (at < old_end) change.before.push_back(old_bytes[static_cast<std::size_t>(at - inserted)]);
      if (at < size) change.after.push_back(now[static_cast<std::size_t>(at)]);
    }
    change.lines = LinesOver(records, change.offset, at - 1);
    changes.push_back(change);
  }
  return changes;
}

std::vector<TChange> Found(const TFileChanges& file) {
  std::vector<TChange> changes;
  for (std::size_t r = 0; r < file.ranges.size(); ++r) {
    const auto before = file.Before(r);
    const auto after = file.After(r);
    const auto lines = file.Lines(r);
    changes.push_back({file.ranges[r].offset, TBytes(before.begin(), before.end()),
                       TBytes(after.begin(), after.end()),
                       std::vector<std::int32_t>(lines.begin(), lines.end())});
  }
  return changes;
}

std::string Describe(const std::vector<TChange>& changes) {
  std::string text;
  for (const TChange& change : changes) {
    text += std::to_string(change.offset) + ": " + std::to_string(change.before.size()) + " -> " +
            std::to_string(change.after.size()) + " bytes, lines";
    for (const std::int32_t line : change.lines) text += " " + std::to_string(line);
    text += "\n";
  }
  return text;
}

TEST(CompareImages, FindsWhatAByteByByteComparisonFinds) {
  std::mt19937 random(18);
  const auto below = [&random](int n) {
    return static_cast<std::int32_t>(random() % static_cast<unsigned>(n));
  };
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TBytes old_bytes(static_cast<std::size_t>(below(300)));
    for (std::uint8_t& byte : old_bytes) byte = static_cast<std::uint8_t>(below(4));
    const std::int32_t inserted = below(3) == 0 ? 16 * below(5) : 0;
    TBytes now(static_cast<std::size_t>(inserted), 0xEE);
    now.insert(now.end(), old_bytes.begin(), old_bytes.end());
    // Now and then an image longer or shorter than the original behind the
    // inserted bytes, so that both kinds of tail are compared.
    if (below(8) == 0) now.resize(now.size() + static_cast<std::size_t>(below(70)), 7);
    if (below(8) == 0)
      now.resize(now.size() - static_cast<std::size_t>(below(static_cast<int>(now.size()) - inserted + 1)));
    // Runs of new values, some of them the values the bytes had.
    for (int run = below(12); run > 0 && !now.empty(); --run) {
      const std::int32_t from = below(static_cast<int>(now.size()));
      for (std::int32_t at = from;
           at < std::min<std::int32_t>(from + 1 + below(80), static_cast<std::int32_t>(now.size())); ++at)
        now[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(below(4));
    }
    std::vector<TPatchInfo> records;
    for (int record = below(40); record > 0; --record) {
      TPatchInfo info;
      info.firstline = 1 + below(30);
      info.lastline = info.firstline;
      info.firstoff = below(static_cast<int>(now.size()) + 40) - 20;
      info.lastoff = info.firstoff + below(3) * below(60);
      records.push_back(info);
    }

    TBinary image;
    ASSERT_TRUE(image.Init(static_cast<std::int32_t>(now.size())));
    image.data = now;
    const TFileChanges found = CompareImages(TFileOrigin{old_bytes, "", inserted, {}}, image, records);
    const std::vector<TChange> expected = Expected(old_bytes, inserted, now, records);
    ASSERT_EQ(Describe(Found(found)), Describe(expected));
    ASSERT_EQ(Found(found), expected);
  }
}

}  // namespace
}  // namespace velkorn::test
