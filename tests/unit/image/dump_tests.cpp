// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/dump.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "image/executable.h"

namespace velkorn::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Eight bytes with relocated segment words $1234 at 2 and $FFF0 at 6.
const TBytes Stored = {0x00, 0x01, 0x34, 0x12, 0x04, 0x05, 0xF0, 0xFF};

// Checks how a range of image bytes is dumped as if the program were loaded at a given base.
// ImageOf puts the same stored bytes into either an executable or a plain data image, and
// DumpBytes is then compared with hand-computed results. The relocations are added after Init and
// only for the executable; the constexpr branch is not instantiated for other image types.
template <typename TImage>
std::unique_ptr<TImage> ImageOf(const std::vector<std::int32_t>& relocations) {
  auto image = std::make_unique<TImage>();
  EXPECT_TRUE(image->Init(static_cast<std::int32_t>(Stored.size())));
  image->data = Stored;
  if constexpr (std::is_same_v<TImage, TExecutable>) {
    for (const std::int32_t at : relocations) image->Relocations.Add(at);
  }
  return image;
}

TEST(DumpBytes, RelocatedWordsAsLoadedAtTheDumpBase) {
  const auto executable = ImageOf<TExecutable>({2, 6});
  struct TCase {
    const char* name;
    std::int32_t offset, length, base;
    TBytes bytes;
  };
  // With base $0800, $1234 becomes $1A34, and $FFF0 becomes $107F0, cut to $07F0. A word whose
  // first byte lies before the range is not adjusted, so $12 stays $12.
  const TCase cases[] = {
      {"as stored at base 0", 0, 8, 0, Stored},
      {"the sums wrap at 16 bits", 0, 8, 0x0800, {0x00, 0x01, 0x34, 0x1A, 0x04, 0x05, 0xF0, 0x07}},
      {"only the low 16 bits of the base count",
       0,
       8,
       0x10800,
       {0x00, 0x01, 0x34, 0x1A, 0x04, 0x05, 0xF0, 0x07}},
      {"a word cut by the end gives its low byte", 1, 2, 0x0800, {0x01, 0x34}},
      {"a range from a word's second byte takes it as it is", 3, 4, 0x0800, {0x12, 0x04, 0x05, 0xF0}},
      {"an empty range", 4, 0, 0x0800, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DumpBytes(*executable, c.offset, c.length, c.base), c.bytes);
  }
}

TEST(DumpBytes, RelocationOnTheLastByteHasNoHighByte) {
  const auto executable = ImageOf<TExecutable>({7});
  // The word at 7 has just its low byte inside the image: $FF + $10 = $10F, stored as $0F. The
  // carry is dropped and byte 6 stays as it was.
  EXPECT_EQ(DumpBytes(*executable, 6, 2, 0x10), (TBytes{0xF0, 0x0F}));
}

TEST(DumpBytes, DataFileBytesAsTheyAre) {
  const auto data_file = ImageOf<TBinary>({});
  // The same nonzero base that changes the executable's words has no effect here.
  EXPECT_EQ(DumpBytes(*data_file, 0, 8, 0x0800), Stored);
  EXPECT_EQ(DumpBytes(*data_file, 2, 2, 0x0800), (TBytes{0x34, 0x12}));
}

}  // namespace
}  // namespace velkorn::test
