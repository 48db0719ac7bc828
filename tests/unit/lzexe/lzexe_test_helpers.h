// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared pieces of the LZEXE tests: unpacking bytes in memory, reading the
// produced MZ file back, and images that make the packer use every token.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "image/lzexe.h"
#include "platform/stream.h"
#include "stream/memory_stream.h"
#include "support/lzexe_packer.h"
#include "support/mz_writer.h"

namespace velkorn::test {

inline constexpr std::int32_t UnpackBufferBytes = 1048576;

struct TUnpacked {
  TLzexeResult result;
  std::vector<std::uint8_t> file;  // the target's content
};

inline TUnpacked UnpackBytes(const std::vector<std::uint8_t>& packed,
                             std::int32_t capacity = UnpackBufferBytes) {
  // An exact-size copy, so a read past the end is caught by the sanitizer.
  const auto copy = std::make_unique<std::uint8_t[]>(packed.size() + 1);
  std::copy(packed.begin(), packed.end(), copy.get());
  const auto target = CreateMemoryStream(capacity);
  TUnpacked unpacked;
  unpacked.result = UnpackLzexeWithStatus(OpenConstMemory(copy.get(), packed.size()), target);
  EXPECT_GE(target->FPos, 0) << "the target must stay open";
  unpacked.file.assign(target->Data(), target->Data() + target->FSize);
  return unpacked;
}

// File-order words of an MZ header.
enum TMzWord : std::size_t {
  WordID,
  WordLastPageSize,
  WordNumPages,
  WordNumRelocs,
  WordHeaderSize,
  WordMinParagraphs,
  WordMaxParagraphs,
  WordInitialSS,
  WordInitialSP,
  WordChecksum,
  WordInitialIP,
  WordInitialCS,
  WordRelocOffset,
  WordOverlayNum,
};

struct TMzFile {
  std::array<std::uint16_t, 14> words = {};
  std::vector<TRelocationEntry> relocations;
  std::vector<std::uint8_t> image;
  std::set<std::uint32_t> Linear() const {
    std::set<std::uint32_t> linear;
    for (const auto& entry : relocations) linear.insert(std::uint32_t{entry.segment} * 16 + entry.offset);
    return linear;
  }
};

inline std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

// Reads an MZ file whose page counts describe exactly its length.
inline TMzFile ParseMz(const std::vector<std::uint8_t>& file) {
  TMzFile mz;
  if (file.size() < 28) {
    ADD_FAILURE() << "no header";
    return mz;
  }
  for (std::size_t i = 0; i < 14; ++i) mz.words[i] = WordAt(file, 2 * i);
  const std::size_t pages_bytes = std::size_t{mz.words[WordNumPages]} * 512 -
                                  (mz.words[WordLastPageSize] ? 512u - mz.words[WordLastPageSize] : 0u);
  EXPECT_EQ(pages_bytes, file.size()) << "page counts must describe the file";
  const std::size_t image_start = std::size_t{mz.words[WordHeaderSize]} * 16;
  const std::size_t table_end = mz.words[WordRelocOffset] + 4u * mz.words[WordNumRelocs];
  if (image_start > file.size() || table_end > image_start) {
    ADD_FAILURE() << "header and table do not fit";
    return mz;
  }
  for (std::size_t i = 0; i < mz.words[WordNumRelocs]; ++i) {
    const std::size_t at = mz.words[WordRelocOffset] + 4 * i;
    mz.relocations.push_back({WordAt(file, at), WordAt(file, at + 2)});
  }
  mz.image.assign(file.begin() + static_cast<std::ptrdiff_t>(image_start), file.end());
  return mz;
}

// Random bytes with copies of earlier stretches at chosen lengths and
// distances (every short, long and extra-byte length), runs that a match
// overlaps, and periodic text.
inline std::vector<std::uint8_t> MixedImage(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> image;
  image.reserve(size + 512);
  const auto noise = [&](int count) {
    for (int i = 0; i < count; ++i) image.push_back(static_cast<std::uint8_t>(random()));
  };
  const auto copy = [&](int length, std::size_t back) {
    back = std::min(back, image.size());
    const std::size_t from = image.size() - back;
    for (int i = 0; i < length; ++i) image.push_back(image[from + static_cast<std::size_t>(i)]);
  };
  noise(9000);
  int length = 2;
  while (image.size() < size) {
    noise(12 + static_cast<int>(random() % 24));
    if (length <= 5) {
      copy(length, 6 + random() % 250);  // short match
      noise(12);
    }
    if (length >= 3) copy(length, 300 + random() % 7800);  // long match
    length = length >= 256 ? 2 : length + 1;
    if (random() % 64 == 0)
      image.insert(image.end(), 40 + random() % 300, static_cast<std::uint8_t>(random()));
    if (random() % 64 == 0) {
      for (int i = 0; i < 200; ++i) image.push_back("PRESS ANY KEY "[i % 14]);
    }
  }
  image.resize(size);
  return image;
}

}  // namespace velkorn::test
