// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Comparing two file images for a patch script that turns the first into the
// second: which bytes and relocated words %PATCH must write, whether
// paragraphs must be inserted in front first (%NEWPARAS), and what no script
// command can do. The writes are planned as %PATCH performs them: a byte
// written over either byte of a relocated word ends that relocation (over the
// second one with a warning), and only a word written with the relocation
// mark makes one.

#include <cstdint>
#include <string>
#include <vector>

#include "image/binary.h"
#include "image/executable.h"

namespace velkorn {

// Changed runs closer than this many unchanged bytes are written as one
// patch, the unchanged bytes again: shorter than a new %PATCH line.
inline constexpr std::int32_t JoinGapBytes = 4;

// One %PATCH: the bytes from offset on, with the words among them that are
// written with a relocation mark and those written as plain words to end the
// relocation the original had there. Both lists hold image offsets,
// ascending, each word inside the patch and apart from every other.
struct TImagePatch {
  std::int32_t offset = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<std::int32_t> relocatedWords;
  std::vector<std::int32_t> unrelocatedWords;
};

// One run of neighbouring bytes that differ: the original's bytes (none for
// bytes inserted in front) and the modified file's.
struct TChangedBytes {
  std::int32_t offset = 0;  // in the modified image
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> after;
};

struct TImageComparison {
  // Paragraphs to insert in front before the patches apply; 0 for none.
  std::int32_t newParagraphs = 0;
  std::vector<TImagePatch> patches;  // ascending, apart from each other
  // One sentence for each difference that no command can make. When there
  // is one, the patches still make every other difference.
  std::vector<std::string> limitations;
  // The bytes that differ as a patch run reports them: the bytes inserted
  // in front first, then each run of neighbouring bytes whose value is not
  // that of the original byte insertedBytes earlier. Relocated words that an
  // insertion raised count as changed here, though no patch writes them.
  std::vector<TChangedBytes> changes;
  std::int32_t insertedBytes = 0;
};

// Two executables: their load images, relocation sets and the header fields
// a run leaves as it found them (memory sizes, entry point and stack; code
// and stack segment raised by an insertion; signature and overlay number).
// The fields that follow from the image (sizes, table position) and the
// checksum, which DOS does not read, are not compared.
TImageComparison CompareExecutables(const TExecutable& original, const TExecutable& modified);

// Two data files, byte for byte; a data file keeps its length.
TImageComparison CompareDataFiles(const TBinary& original, const TBinary& modified);

// The changed ranges as described at TImageComparison::changes, between the
// bytes an image started with and the bytes it has after `inserted` bytes
// were put in front.
std::vector<TChangedBytes> FindChangedRanges(const std::vector<std::uint8_t>& before,
                                             const std::vector<std::uint8_t>& after, std::int32_t inserted);

}  // namespace velkorn
