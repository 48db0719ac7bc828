// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/file_changes.h"

#include <algorithm>

#include "image/binary.h"

namespace velkorn {

namespace {

std::vector<std::int32_t> CoveringLines(const std::vector<TPatchInfo>& records, std::int32_t first,
                                        std::int32_t last) {
  std::vector<std::int32_t> lines;
  for (const TPatchInfo& record : records) {
    if (record.firstoff <= last && record.lastoff >= first) lines.push_back(record.firstline);
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

}  // namespace

TFileChanges CompareImages(const TFileOrigin& origin, const TBinary& image,
                           const std::vector<TPatchInfo>& records) {
  TFileChanges changes;
  changes.readFrom = origin.readFrom;
  changes.executable = image.IsExecutable();
  changes.sizeBefore = static_cast<std::int64_t>(origin.bytes.size());
  changes.sizeAfter = image.imagesize;
  changes.insertedBytes = origin.insertedBytes;
  const auto size = static_cast<std::int32_t>(
      std::min<std::size_t>(image.data.size(), static_cast<std::size_t>(image.imagesize)));
  const std::int32_t inserted = std::min(origin.insertedBytes, size);
  if (inserted > 0) {
    TChangedRange range;
    range.after.assign(image.data.begin(), image.data.begin() + inserted);
    range.lines = CoveringLines(records, 0, inserted - 1);
    changes.ranges.push_back(std::move(range));
  }
  // A byte past the end of the original counts as changed; so does one the
  // image no longer has, which only a shrinking image could leave.
  const auto old_size = static_cast<std::int32_t>(origin.bytes.size());
  const std::int32_t end = std::max(size, old_size + inserted);
  for (std::int32_t at = inserted; at < end;) {
    const auto differs = [&](std::int32_t offset) {
      const std::int32_t old_offset = offset - inserted;
      if (offset >= size || old_offset >= old_size) return true;
      return image.data[static_cast<std::size_t>(offset)] !=
             origin.bytes[static_cast<std::size_t>(old_offset)];
    };
    if (!differs(at)) {
      ++at;
      continue;
    }
    TChangedRange range;
    range.offset = at;
    for (; at < end && differs(at); ++at) {
      if (at - inserted < old_size)
        range.before.push_back(origin.bytes[static_cast<std::size_t>(at - inserted)]);
      if (at < size) range.after.push_back(image.data[static_cast<std::size_t>(at)]);
    }
    range.lines = CoveringLines(records, range.offset, at - 1);
    changes.ranges.push_back(std::move(range));
  }
  return changes;
}

}  // namespace velkorn
