// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/executable.h"

#include <gtest/gtest.h>

#include "support/mz_writer.h"
#include "support/temp_dir.h"
#include "unit/image/image_test_support.h"

namespace velkorn::test {
namespace {

using TBytes = std::vector<std::uint8_t>;
using TOffsets = std::vector<std::int32_t>;

// Covers reading an MZ executable and patching it while its relocation set stays consistent. Files
// are built in memory from a TMzLayout, loaded through a stream, and then inspected by their image
// bytes, header fields and relocations. Messages from patching are read with Drain, while remarks
// from loading come from TakeNotices. A file that cannot be loaded gives a null pointer.
const std::string ExtraDataNotice =
    "WARNING: Found extra data at the end of the executable!\n\n"
    "The extra data will NOT be loaded, which could cause issues\n"
    "if the executable relies on that data being present.\n\n"
    "Note that extra data at the end of the executable often\n"
    "indicates that the executable is NOT a 16-bit DOS program.";

std::shared_ptr<TExecutable> Load(const TBytes& file) { return TExecutable::LoadFile(StreamOf(file)); }

// An executable of `size` pattern bytes with relocations at the given offsets.
std::shared_ptr<TExecutable> WithRelocations(std::int32_t size, const TOffsets& offsets) {
  TMzLayout layout;
  layout.image = PatternImage(static_cast<std::size_t>(size));
  for (const std::int32_t r : offsets) {
    // Splits a linear offset into offset and segment: $101 becomes 0010:0001, which loads back as
    // $10 * 16 + 1.
    layout.relocations.push_back({static_cast<std::uint16_t>(r & 15), static_cast<std::uint16_t>(r >> 4)});
  }
  auto image = Load(BuildMz(layout));
  EXPECT_NE(image, nullptr);
  return image;
}

// The last page counts as partly filled: 2 * 512 + 100 bytes, less a header of 2 * 16, gives 1092.
// A last page size of 0 means a full page, so 3 * 512 - 32 gives 1504.
TEST(TExeHeader, ImageSizeFromPageCounts) {
  TExeHeader header;
  header.NumPages = 3;
  header.LastPageSize = 100;
  header.HeaderSize = 2;
  EXPECT_EQ(header.GetFullImageSize(), 1092);
  EXPECT_EQ(header.GetImageStart(), 32);
  header.LastPageSize = 0;
  EXPECT_EQ(header.GetFullImageSize(), 1504);
}

TEST(TExeHeader, ReadsEveryWordAtItsFilePosition) {
  TBytes file;
  // Word n holds $1000 + n, so a field read from the wrong position shows which word it came from.
  // Word 0 carries the signature instead.
  for (std::uint16_t word = 0; word < 14; ++word) {
    file.push_back(static_cast<std::uint8_t>(word == 0 ? 'M' : word));
    file.push_back(static_cast<std::uint8_t>(word == 0 ? 'Z' : 0x10));
  }
  const auto header = TExeHeader::ReadFromFile(StreamOf(file));
  ASSERT_NE(header, nullptr);
  // Listed in file order, so the index equals the byte position divided by two; RelocOffset at
  // index 12 sits at $18.
  const std::uint16_t read[] = {
      header->ID,          header->LastPageSize,  header->NumPages,      header->NumRelocs,
      header->HeaderSize,  header->MinParagraphs, header->MaxParagraphs, header->InitialSS,
      header->InitialSP,   header->Checksum,      header->InitialIP,     header->InitialCS,
      header->RelocOffset, header->OverlayNum};
  for (std::uint16_t word = 1; word < 14; ++word) EXPECT_EQ(read[word], 0x1000 + word) << word;
  EXPECT_EQ(header->ID, MzSignature);

  const auto out = std::make_shared<TVectorStream>();
  EXPECT_TRUE(header->WriteToStream(out));
  // Writing the header back must give the same 28 bytes, which checks the write order against the
  // read order.
  EXPECT_EQ(out->bytes, file);

  file[0] = 'Z';
  file[1] = 'M';
  ASSERT_NE(TExeHeader::ReadFromFile(StreamOf(file)), nullptr);
  EXPECT_EQ(TExeHeader::ReadFromFile(StreamOf(file))->ID, ZmSignature);
  file[0] = 'P';
  EXPECT_EQ(TExeHeader::ReadFromFile(StreamOf(file)), nullptr);
  // Has a valid signature but ends after 5 bytes, so the length must be checked as well as the
  // letters.
  EXPECT_EQ(TExeHeader::ReadFromFile(StreamOf(TBytes{'M', 'Z', 1, 0, 2})), nullptr);
}

TEST(TExecutable, LoadsTheImageAndLinearRelocations) {
  TMzLayout layout;
  layout.image = PatternImage(0x20000);
  // 0001:0002 and 0000:0012 name the same byte; 1234:0005 lies above 64 KB.
  layout.relocations = {{0x0002, 0x0001}, {0x0012, 0x0000}, {0x0005, 0x1234}, {0x0000, 0xFFFF}};
  layout.initialCS = 0x0123;
  layout.initialIP = 0x0456;
  const auto image = Load(BuildMz(layout));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->imagesize, 0x20000);
  EXPECT_EQ(image->data, layout.image);
  EXPECT_EQ(Members(image->Relocations, 0x20000), (TOffsets{0x12, 0x12345}));
  EXPECT_EQ(image->Header.InitialCS, 0x0123);
  EXPECT_EQ(image->Header.InitialIP, 0x0456);
  EXPECT_FALSE(image->NoMessage);
  // Filling the image from the file does not count as patching.
  EXPECT_EQ(image->accessed, 0);
  EXPECT_TRUE(image->TakeNotices().empty());
}

TEST(TExecutable, LoadsFromAPathAndFromZm) {
  TTempDir dir;
  TMzLayout layout;
  layout.image = PatternImage(700);
  layout.signature = ZmSignature;
  const auto image = TExecutable::LoadFile(dir.Write("game.exe", BuildMz(layout)));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Header.ID, ZmSignature);
  EXPECT_EQ(image->data, layout.image);
}

TEST(TExecutable, ExtraDataAtTheEndGivesOneNoticeAndIsNotKept) {
  TMzLayout layout;
  layout.image = PatternImage(300);
  layout.extraData = TBytes(100, 0xEE);
  const auto image = Load(BuildMz(layout));
  ASSERT_NE(image, nullptr);
  // The size comes from the header's page counts and not from the file length, so the 100 trailing
  // bytes stay out.
  EXPECT_EQ(image->imagesize, 300);
  EXPECT_EQ(image->TakeNotices(), (std::vector<std::string>{ExtraDataNotice}));
}

TEST(TExecutable, MalformedFilesDoNotLoad) {
  TMzLayout layout;
  layout.image = PatternImage(100);
  layout.relocations = {{4, 0}, {8, 0}};
  const TBytes good = BuildMz(layout);
  // Proves that the base file loads, so each refusal below comes from the one change made to it.
  ASSERT_NE(Load(good), nullptr);

  struct TCase {
    const char* name;
    TBytes file;
  };
  // Works on a copy of the good file and stores the value low byte first, as the header does.
  auto with_word = [&](std::size_t at, std::uint16_t value) {
    TBytes file = good;
    file[at] = static_cast<std::uint8_t>(value & 0xFF);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return file;
  };
  // The size cases rely on the header arithmetic: $0100 header paragraphs are 4096 bytes, more
  // than the pages of this small file hold, so the image size would be negative. A count of $FFFF
  // relocations asks for 262140 bytes of table.
  const TCase cases[] = {
      {"not MZ", with_word(0, 0x4550)},
      {"truncated header", TBytes(good.begin(), good.begin() + 20)},
      {"truncated image", TBytes(good.begin(), good.end() - 1)},
      {"relocation table beyond the end", with_word(0x18, 0x7000)},
      {"more relocations than the file holds", with_word(0x06, 0xFFFF)},
      {"image of size 0", with_word(0x04, 0)},
      {"header larger than the pages", with_word(0x08, 0x0100)},
      {"empty input", TBytes{}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.file), nullptr);
    // The member function is tried too, since it reports failure by its result and must leave no
    // notice behind.
    TExecutable image;
    EXPECT_FALSE(image.LoadFromFile(StreamOf(c.file)));
    EXPECT_FALSE(image.HasNotice());
  }
  TTempDir dir;
  EXPECT_EQ(TExecutable::LoadFile(dir.File("missing.exe")), nullptr);

  // A table position beyond the end does not matter when there are no entries.
  TBytes no_table = with_word(0x06, 0);
  // Sets the table position to $7FFF, far past the end of this file.
  no_table[0x18] = 0xFF;
  no_table[0x19] = 0x7F;
  EXPECT_NE(Load(no_table), nullptr);
}

TEST(TExecutable, BytePatchesDropTheRelocationsTheyTouch) {
  struct TCase {
    const char* name;
    TOffsets before;
    void (*patch)(TExecutable&);
    TOffsets after;
    std::vector<std::string> messages;
  };
  // Patching offset p removes a relocation at p silently, and one at p - 1 with a warning, because
  // that word also covers p. For the word at $200, the low byte drops $1FF and the high byte drops
  // $201. The new relocation must be added after both bytes, or the high byte would remove it
  // again. The far pointer at $11 clears $10, $12 and $13 in the same way, then adds $13 for its
  // segment word. A rejected byte still removes the relocation before it.
  const TCase cases[] = {
      {"second byte of a relocated word",
       {0x100},
       [](TExecutable& e) { e.PatchByte(0x101, 0x41); },
       {},
       {"WARNING: patching offset $101 (=257) to value $41 (=65 ='A') interferes with relocation at the "
        "preceeding "
        "offset.\n\tRemoving the relocation at the preceeding offset."}},
      {"first byte of a relocated word", {0x100}, [](TExecutable& e) { e.PatchByte(0x100, 0x41); }, {}, {}},
      {"relocated word between two relocations",
       {0x1FF, 0x201},
       [](TExecutable& e) { e.PatchWord(0x200, 0x1234, true); },
       {0x200},
       {"WARNING: patching offset $200 (=512) to value $34 (=52 ='4') interferes with relocation at the "
        "preceeding "
        "offset.\n\tRemoving the relocation at the preceeding offset."}},
      {"rejected patch at an illegal offset",
       {0x3FE, 0x3FF},
       [](TExecutable& e) { e.PatchByte(0x400, 1); },
       {0x3FE},
       {"ERROR: trying to patch illegal offset $400 (=1024) to value 1",
        "WARNING: patching offset $400 (=1024) to value 1 interferes with relocation at the preceeding "
        "offset.\n\t"
        "Removing the relocation at the preceeding offset."}},
      {"relocated far pointer",
       {0x10, 0x12, 0x13},
       [](TExecutable& e) { e.PatchLong(0x11, 0x1234, true); },
       {0x13},
       {"WARNING: patching offset $11 (=17) to value $34 (=52 ='4') interferes with relocation at the "
        "preceeding "
        "offset.\n\tRemoving the relocation at the preceeding offset."}},
      {"relocation request next to a relocation",
       {0x20},
       [](TExecutable& e) { e.HandleRelocate(0x21); },
       {0x21},
       {"WARNING: adding a relocation for offset $21 (=33) interferes with relocation at the preceeding "
        "offset.\n\t"
        "Removing the relocation at the preceeding offset."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = WithRelocations(0x400, c.before);
    ASSERT_NE(image, nullptr);
    c.patch(*image);
    // The bound lies $20 past the image, so a relocation left just beyond the end would be listed
    // as well.
    EXPECT_EQ(Members(image->Relocations, 0x420), c.after);
    EXPECT_EQ(Drain(*image), c.messages);
  }
}

TEST(TExecutable, RelocatedWordsAndLongsKeepTheirBytes) {
  const auto image = WithRelocations(0x40, {});
  image->PatchWord(0x10, 0x1234, true);
  // The segment is the upper word of the long, hence the relocation at $22 and none at $20.
  image->PatchLong(0x20, 0x1234ABCD, true);
  EXPECT_EQ(TBytes(image->data.begin() + 0x10, image->data.begin() + 0x12), (TBytes{0x34, 0x12}));
  EXPECT_EQ(TBytes(image->data.begin() + 0x20, image->data.begin() + 0x24), (TBytes{0xCD, 0xAB, 0x34, 0x12}));
  EXPECT_EQ(Members(image->Relocations, 0x40), (TOffsets{0x10, 0x22}));
  // A relocation may sit on the last byte; the set does not compare with the size.
  image->HandleRelocate(0x3F);
  // A negative offset queues no message and does not disturb the relocation set just before.
  image->HandleRelocate(-4);
  EXPECT_EQ(image->Relocations.Contains(0x3F), 1);
  EXPECT_TRUE(Drain(*image).empty());
}

}  // namespace
}  // namespace velkorn::test
