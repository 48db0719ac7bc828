// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a run changed in one finished file, as the core hands it to a front
// end (TToolkit::FileFinished).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velkorn {

// One run of neighbouring changed bytes. Its bytes and lines are kept in
// the buffers of the TFileChanges it belongs to, one range after another
// (a run of 200,000 one-byte patches would otherwise allocate three small
// vectors per range): TFileChanges::Before, After and Lines give them.
struct TChangedRange {
  std::int32_t offset = 0;  // in the finished image
  // Where its bytes and lines start in the buffers; they end where those of
  // the next range start.
  std::uint32_t beforeAt = 0;
  std::uint32_t afterAt = 0;
  std::uint32_t linesAt = 0;
};

struct TFileChanges {
  std::string name;      // as the script or the catalogue gave it
  std::string readFrom;  // "" for a file that %MAKEFILE created
  std::string savedTo;   // "" when it was not saved
  bool executable = false;
  std::int64_t sizeBefore = 0;     // image bytes: for an executable the load
  std::int64_t sizeAfter = 0;      // image, where script offsets count
  std::int32_t insertedBytes = 0;  // paragraphs put in front (%NEWPARAS)
  std::vector<TChangedRange> ranges;
  std::vector<std::uint8_t> beforeBytes;  // of all ranges, in their order
  std::vector<std::uint8_t> afterBytes;
  std::vector<std::int32_t> rangeLines;
  // Relocated words of an executable's image that the saved table has and
  // the original's had not, and the reverse; ascending offsets in the
  // finished image (the original's moved up by insertedBytes).
  std::vector<std::int32_t> relocationsAdded;
  std::vector<std::int32_t> relocationsRemoved;
  // The bytes after an executable's load image in the file it was read from
  // (an overlay), which a saved file does not keep; 0 bytes when there were
  // none.
  std::int64_t overlayOffset = 0;  // in the file read from
  std::int64_t overlayBytes = 0;

  // The old bytes of range r (none for bytes inserted in front), its new
  // bytes, and the first lines of the patch records over it, ascending.
  std::span<const std::uint8_t> Before(std::size_t r) const {
    return Part(beforeBytes, r, &TChangedRange::beforeAt);
  }
  std::span<const std::uint8_t> After(std::size_t r) const {
    return Part(afterBytes, r, &TChangedRange::afterAt);
  }
  std::span<const std::int32_t> Lines(std::size_t r) const {
    return Part(rangeLines, r, &TChangedRange::linesAt);
  }

 private:
  template <typename T>
  std::span<const T> Part(const std::vector<T>& buffer, std::size_t r,
                          std::uint32_t TChangedRange::*at) const {
    const std::size_t from = ranges[r].*at;
    const std::size_t to = r + 1 < ranges.size() ? ranges[r + 1].*at : buffer.size();
    return {buffer.data() + from, to - from};
  }
};

}  // namespace velkorn
