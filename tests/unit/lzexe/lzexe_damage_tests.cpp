// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "image/private/lzexe_internal.h"
#include "unit/lzexe/lzexe_test_helpers.h"

namespace velkorn::test {
namespace {

// Damaged files run under the sanitizer build too: each must unpack or be
// refused without reading or writing outside a buffer. The small fixtures
// unpack into a 64 KB target, which keeps the many runs quick.
constexpr std::int32_t TargetBytes = 65536;

TLzexePacked SmallPacked(TLzexeVersion version) {
  TLzexePackLayout layout;
  layout.version = version;
  layout.image = MixedImage(1500, 21);
  layout.relocations = {{0x0001, 0x0000}, {0x0300, 0x0000}, {0x0005, 0x0050}};
  layout.segmentMarkInterval = 700;
  return PackLzexe(layout);
}

// A result that claims success must be a whole, consistent MZ file.
void ExpectConsistent(const TUnpacked& unpacked) {
  if (unpacked.result.status != TLzexeStatus::Unpacked) return;
  const TMzFile mz = ParseMz(unpacked.file);
  EXPECT_EQ(mz.words[WordRelocOffset], 28);
  EXPECT_EQ(mz.words[WordHeaderSize] * 16u % 512, 0u);
  EXPECT_EQ(mz.image.size(), static_cast<std::size_t>(unpacked.result.loadSize));
}

TEST(TLzexeDamage, EveryTruncationIsRefusedOrGivesTheWholeFile) {
  for (const TLzexeVersion version : {TLzexeVersion::V090, TLzexeVersion::V091, TLzexeVersion::V100}) {
    SCOPED_TRACE(LzexeVersionCode(version));
    const TLzexePacked packed = SmallPacked(version);
    const TUnpacked whole = UnpackBytes(packed.file);
    ASSERT_EQ(whole.result.status, TLzexeStatus::Unpacked);
    std::size_t unpacked_cuts = 0;
    for (std::size_t length = 0; length < packed.file.size(); ++length) {
      const std::vector<std::uint8_t> cut(packed.file.begin(),
                                          packed.file.begin() + static_cast<std::ptrdiff_t>(length));
      const TUnpacked unpacked = UnpackBytes(cut, TargetBytes);
      const TLzexeStatus expected = length < packed.entryOffset + LzexeSignatureBytes
                                        ? TLzexeStatus::NotPacked
                                        : TLzexeStatus::DamagedRelocations;
      if (unpacked.result.status == TLzexeStatus::Unpacked) {
        // Only the last byte of a 0.91 table, the high byte of its end word,
        // may be missing: its zero byte and the single byte 1 still end it.
        ++unpacked_cuts;
        EXPECT_NE(version, TLzexeVersion::V090);
        EXPECT_EQ(length, packed.file.size() - 1);
        EXPECT_TRUE(unpacked.file == whole.file);
      } else {
        EXPECT_EQ(unpacked.result.status, expected) << length;
      }
    }
    EXPECT_EQ(unpacked_cuts, version == TLzexeVersion::V090 ? 0u : 1u);
  }
}

TEST(TLzexeDamage, RandomByteFlipsNeverBreakTheBounds) {
  std::mt19937 random(20240601);
  std::size_t outcomes[6] = {};
  for (const TLzexeVersion version : {TLzexeVersion::V090, TLzexeVersion::V091, TLzexeVersion::V100}) {
    const TLzexePacked packed = SmallPacked(version);
    for (int round = 0; round < 1500; ++round) {
      std::vector<std::uint8_t> file = packed.file;
      const int flips = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < flips; ++i) {
        // Most flips land in the data and table; some in the header words.
        const std::size_t at = random() % 8 == 0 ? random() % 32 : random() % file.size();
        file[at] = static_cast<std::uint8_t>(file[at] ^ (1u << (random() % 8)));
      }
      const TUnpacked unpacked = UnpackBytes(file, TargetBytes);
      ExpectConsistent(unpacked);
      ++outcomes[static_cast<int>(unpacked.result.status)];
    }
  }
  // The flips reached every part of the unpacker.
  EXPECT_GT(outcomes[static_cast<int>(TLzexeStatus::Unpacked)], 0u);
  EXPECT_GT(outcomes[static_cast<int>(TLzexeStatus::NotPacked)], 0u);
  EXPECT_GT(outcomes[static_cast<int>(TLzexeStatus::DamagedData)], 0u);
  EXPECT_GT(outcomes[static_cast<int>(TLzexeStatus::DamagedRelocations)], 0u);
}

}  // namespace
}  // namespace velkorn::test
