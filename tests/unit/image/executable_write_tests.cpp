// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "image/executable.h"
#include "support/mz_writer.h"
#include "unit/image/image_test_support.h"

namespace velkorn::test {
namespace {

using TBytes = std::vector<std::uint8_t>;
using TOffsets = std::vector<std::int32_t>;

// Checks the files an executable writes and how paragraphs are inserted in front of its image. The
// write tests load a built file, write it to a memory stream and either read header words at fixed
// positions or load the result again. Their fixture sets the application title first, because the
// signature text in the header contains it. The insertion tests work in memory, comparing image,
// tracking and header state before and after. InsertParagraphs returns true when it fails, the
// reverse of Write.
std::shared_ptr<TExecutable> Load(const TBytes& file) { return TExecutable::LoadFile(StreamOf(file)); }

// Takes a non-const image because writing updates its header fields.
TBytes Written(TExecutable& image) {
  const auto out = std::make_shared<TVectorStream>();
  EXPECT_TRUE(image.Write(out));
  return out->bytes;
}

std::uint16_t WordAt(const TBytes& bytes, std::size_t at) {
  // The checked at() throws on a file that is too short, so the test fails instead of reading
  // outside the buffer.
  return static_cast<std::uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

class TExecutableWrite : public ::testing::Test {
 protected:
  // With this title the signature is 56 bytes long, a length that the header size calculations
  // below depend on.
  void SetUp() override { SetApplicationTitle("Velkorn v3.1"); }
};

TEST_F(TExecutableWrite, RoundTripKeepsImageRelocationsAndHeaderRoom) {
  struct TCase {
    const char* name;
    int relocations;
    std::uint16_t header_paragraphs;  // 0: just enough
  };
  const TCase cases[] = {
      {"no relocations", 0, 0},
      {"one relocation", 1, 0},
      {"several", 7, 0},
      {"thousands, some above 64 KB", 3000, 0},
      {"header with room to spare", 5, 64},
  };
  std::mt19937 random(12345);  // fixed seed: failures can be re-run
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMzLayout layout;
    layout.image = PatternImage(0x30000);
    layout.headerParagraphs = c.header_paragraphs;
    layout.initialCS = 0x1111;
    layout.initialSS = 0x2222;
    layout.checksum = 0xBEEF;
    TOffsets expected;
    for (int i = 0; i < c.relocations; ++i) {
      // Even offsets never overlap; any segment:offset split names the byte.
      const std::int32_t r = static_cast<std::int32_t>(random() % (0x30000 / 2)) * 2;
      // Moves the segment back by up to 255 paragraphs, but not below 0. For example, $12346 may
      // be written as 1200:0346. The offset part stays at or below 255 * 16 + 15 = 4095, so it
      // fits in 16 bits.
      const std::uint16_t segment =
          static_cast<std::uint16_t>(std::max(0, (r >> 4) - static_cast<int>(random() % 0x100)));
      layout.relocations.push_back({static_cast<std::uint16_t>(r - segment * 16), segment});
      expected.push_back(r);
    }
    // Draws can repeat among 98304 possible offsets, while the loaded set is ascending and holds
    // each offset once. The expected list has to be brought into the same form.
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    const TBytes original = BuildMz(layout);
    const auto image = Load(original);
    ASSERT_NE(image, nullptr);

    const TBytes file = Written(*image);
    const auto back = Load(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->data, layout.image);
    EXPECT_EQ(Members(back->Relocations, 0x30000), expected);
    EXPECT_EQ(back->Header.InitialCS, 0x1111);
    EXPECT_EQ(back->Header.InitialSS, 0x2222);
    EXPECT_EQ(back->Header.Checksum, 0xBEEF);
    // Counts the fixed header, the signature and 4 bytes per relocation, rounded up to paragraphs.
    // With no relocations, (84 + 15) / 16 gives 6. With 5, the need is 7 paragraphs, but the
    // source header's 64 are kept, as writing does not shrink a header.
    const std::int32_t needed = (28 + 56 + 4 * static_cast<std::int32_t>(expected.size()) + 15) / 16;
    EXPECT_EQ(back->Header.HeaderSize, std::max<std::int32_t>(needed, WordAt(original, 8)));
    // Written again, the file does not change.
    EXPECT_EQ(Written(*back), file);
    EXPECT_TRUE(image->TakeNotices().empty());
    EXPECT_TRUE(back->TakeNotices().empty());
  }
}

TEST_F(TExecutableWrite, ExactLayoutWithSignatureAndNormalisedTable) {
  TMzLayout layout;
  layout.image = PatternImage(0x12400);
  // Given in descending order and with an unreduced segment, so that both sorting and splitting
  // show: $12345 is written as 1234:0005, after $12 as 0001:0002.
  layout.relocations = {{0x0345, 0x1200}, {0x0002, 0x0001}};  // 0x12345 and 0x12
  layout.minParagraphs = 0x10;
  layout.initialIP = 0x20;
  const auto image = Load(BuildMz(layout));
  ASSERT_NE(image, nullptr);
  const TBytes file = Written(*image);

  const std::string signature = "\r\nHello hacker! This file was modified by Velkorn v3.1\r\n";
  EXPECT_EQ(std::string(file.begin() + 28, file.begin() + 28 + 56), signature);
  const std::size_t table = 28 + signature.size();
  EXPECT_EQ(WordAt(file, 0x18), table);  // RelocOffset
  EXPECT_EQ(WordAt(file, 0x06), 2);      // NumRelocs
  // Ascending, offset = r AND 15, segment = r SHR 4.
  EXPECT_EQ(TBytes(file.begin() + table, file.begin() + table + 8),
            (TBytes{0x02, 0, 0x01, 0, 0x05, 0, 0x34, 0x12}));
  EXPECT_EQ(WordAt(file, 0x08), 6);  // 28 + 56 + 8 = 92 bytes, rounded to 96
  // The gap between the table and the image is filled with zeros.
  EXPECT_EQ(TBytes(file.begin() + table + 8, file.begin() + 96), TBytes(4, 0));
  EXPECT_EQ(TBytes(file.begin() + 96, file.end()), layout.image);
  EXPECT_EQ(WordAt(file, 0x0A), 0x10);
  EXPECT_EQ(WordAt(file, 0x14), 0x20);
  EXPECT_EQ(image->Header.RelocOffset, table);  // the written values stay in the header
  EXPECT_EQ(image->Header.HeaderSize, 6);
}

TEST_F(TExecutableWrite, NoMessageLeavesOutTheSignature) {
  TMzLayout layout;
  layout.image = PatternImage(1000);
  layout.headerParagraphs = 4;
  const auto image = Load(BuildMz(layout));
  ASSERT_NE(image, nullptr);
  image->NoMessage = true;
  const TBytes file = Written(*image);
  // Without the signature, the table position directly follows the 28 fixed bytes, even though the
  // table is empty.
  EXPECT_EQ(WordAt(file, 0x18), 28);
  EXPECT_EQ(WordAt(file, 0x06), 0);
  EXPECT_EQ(TBytes(file.begin() + 28, file.begin() + 64), TBytes(36, 0));  // to 32, then up to the old 64
  EXPECT_EQ(TBytes(file.begin() + 64, file.end()), layout.image);
}

TEST_F(TExecutableWrite, PageCountsFromTheFileLength) {
  struct TCase {
    std::int32_t file_bytes;
    std::uint16_t last_page;
    std::uint16_t pages;
  };
  // A full last page is stored as 0, so 1024 bytes are 2 pages with remainder 0. One more byte
  // opens a third page holding 1 byte, and 1023 bytes leave 511 in the second.
  for (const TCase c : {TCase{1024, 0, 2}, TCase{1025, 1, 3}, TCase{1023, 511, 2}}) {
    SCOPED_TRACE(c.file_bytes);
    TMzLayout layout;
    layout.image = PatternImage(static_cast<std::size_t>(c.file_bytes - 32));
    const auto image = Load(BuildMz(layout));
    ASSERT_NE(image, nullptr);
    // Needed for the lengths to come out: with the signature the header would take 96 bytes
    // instead of 32.
    image->NoMessage = true;
    const TBytes file = Written(*image);
    ASSERT_EQ(file.size(), static_cast<std::size_t>(c.file_bytes));
    EXPECT_EQ(WordAt(file, 0x02), c.last_page);
    EXPECT_EQ(WordAt(file, 0x04), c.pages);
  }
}

TEST_F(TExecutableWrite, ZmRelocationsOutsideTheImageAndExtraData) {
  TMzLayout layout;
  layout.image = PatternImage(0x100);
  layout.signature = ZmSignature;
  // Relocations are filtered by their first byte: $FF is inside the $100-byte image and is kept,
  // although its word reaches past the end. The other two start outside and are left out of the
  // table.
  layout.relocations = {
      {0x0F, 0x0F}, {0x00, 0x10}, {0x10, 0x10}};  // 0xFF (last byte), 0x100 and 0x110 beyond
  layout.extraData = TBytes(100, 0xEE);
  const auto image = Load(BuildMz(layout));
  ASSERT_NE(image, nullptr);
  const TBytes file = Written(*image);
  EXPECT_EQ(WordAt(file, 0), ZmSignature);
  EXPECT_EQ(WordAt(file, 0x06), 1);
  EXPECT_EQ(WordAt(file, WordAt(file, 0x18)), 0x0F);
  EXPECT_EQ(WordAt(file, WordAt(file, 0x18) + 2), 0x0F);
  EXPECT_EQ(file.size(), WordAt(file, 8) * 16u + 0x100);  // ends with the last image byte
  EXPECT_EQ(file.back(), layout.image.back());
}

TEST_F(TExecutableWrite, AdjacentRelocationsGiveANoticeAndAreBothWritten) {
  TMzLayout layout;
  layout.image = PatternImage(0x40);
  // The word at $10 also covers $11, so the two entries overlap. Writing reports this once and
  // still succeeds.
  layout.relocations = {{0x10, 0}, {0x11, 0}};
  const auto image = Load(BuildMz(layout));
  ASSERT_NE(image, nullptr);
  const TBytes file = Written(*image);
  EXPECT_EQ(image->TakeNotices(),
            (std::vector<std::string>{"illegal relocations at $10 (=16) and $11 (=17)"}));
  EXPECT_EQ(WordAt(file, 0x06), 2);
}

TEST_F(TExecutableWrite, FailsWhenTheDestinationRefusesBytes) {
  TMzLayout layout;
  layout.image = PatternImage(5000);
  const auto image = Load(BuildMz(layout));
  ASSERT_NE(image, nullptr);
  // The complete file has 96 header bytes and 5000 image bytes. The limits stop it at the first
  // byte, within the fixed header, just after the header and close to the end of the image, so a
  // failure at each stage must reach the result.
  for (const std::int64_t limit : {0, 20, 100, 5000}) {
    SCOPED_TRACE(limit);
    EXPECT_FALSE(image->Write(std::make_shared<TVectorStream>(TBytes{}, limit)));
  }
  EXPECT_FALSE(image->Write(TStreamPtr{}));
}

TEST_F(TExecutableWrite, RefusesATableTheHeaderCannotCount) {
  TExecutable image;
  ASSERT_TRUE(image.Init(200000));
  // Steps by 2 because adjacent relocations would remove one another. That leaves 100000 entries,
  // more than a 16-bit count can hold.
  for (std::int32_t r = 0; r < 200000; r += 2) image.HandleRelocate(r);
  const auto out = std::make_shared<TVectorStream>();
  EXPECT_FALSE(image.Write(out));
  // The count is checked before the first byte goes out, so a refused write leaves the destination
  // untouched.
  EXPECT_TRUE(out->bytes.empty());
  EXPECT_EQ(image.TakeNotices(),
            (std::vector<std::string>{
                "ERROR: The executable cannot be written: it has 100000 relocations, more than "
                "the 65535 an MZ header can count."}));
}

// --- paragraph insertion -------------------------------------------------------------

struct TState {
  TBytes data;
  TOffsets relocations;
  TOffsets modified;
  std::uint16_t cs, ss, ip, sp, header;
  std::int32_t changed, accessed;
  // Compares every field, so a field added here takes part in the unchanged check once StateOf
  // fills it.
  bool operator==(const TState&) const = default;
};

// The values are matched to the fields of TState by position, so both orders must stay the same.
// Offsets are listed up to 64 past the image, to catch tracking entries that were moved too far.
TState StateOf(const TExecutable& image) {
  return {image.data,
          Members(image.Relocations, image.imagesize + 64),
          Members(image.Modified, image.imagesize + 64),
          image.Header.InitialCS,
          image.Header.InitialSS,
          image.Header.InitialIP,
          image.Header.InitialSP,
          image.Header.HeaderSize,
          image.changed,
          image.accessed};
}

// Provides a 100-byte image whose word at offset 4 is $0123 and is relocated. The code and stack
// segments differ by default, so mixing them up would show.
std::shared_ptr<TExecutable> Small(std::uint16_t cs = 0x10, std::uint16_t ss = 0x20) {
  TMzLayout layout;
  layout.image = PatternImage(100);
  layout.image[4] = 0x23;
  layout.image[5] = 0x01;
  layout.relocations = {{4, 0}};
  layout.initialCS = cs;
  layout.initialSS = ss;
  layout.initialIP = 0x55;
  auto image = Load(BuildMz(layout));
  EXPECT_NE(image, nullptr);
  return image;
}

TEST(TExecutableInsert, MovesTheImageAndRelocatesSegments) {
  const auto image = Small();
  image->PatchByte(50, 0x99);
  image->PatchByte(5, 0x01);  // the relocated word's high byte, same value: tracked, relocation gone...
  image->HandleRelocate(4);   // ...and put back
  // Patching offset 5 queued a warning about the relocation at 4. It is discarded here so that the
  // later HasMessage check sees messages from the insertion alone.
  static_cast<void>(Drain(*image));
  const TState before = StateOf(*image);
  ASSERT_FALSE(image->InsertParagraphs(2));
  EXPECT_EQ(image->imagesize, 132);
  EXPECT_EQ(TBytes(image->data.begin(), image->data.begin() + 32), TBytes(32, 0));
  // Two paragraphs are 32 bytes, so the relocated word moves from 4 to 36 and its segment grows
  // from $0123 to $0125. The tracked offsets 5 and 50 move to 37 and 82.
  EXPECT_EQ(WordAt(image->data, 36), 0x0125);
  EXPECT_EQ(image->data[82], 0x99);
  EXPECT_EQ(Members(image->Relocations, 200), (TOffsets{36}));
  // Offset 36 is absent: adjusting a relocated segment is not recorded as a patch, and the
  // counters stay the same too.
  EXPECT_EQ(Members(image->Modified, 200), (TOffsets{37, 82}));
  EXPECT_EQ(image->Header.InitialCS, 0x12);
  EXPECT_EQ(image->Header.InitialSS, 0x22);
  EXPECT_EQ(image->Header.InitialIP, before.ip);
  EXPECT_EQ(image->Header.InitialSP, before.sp);
  EXPECT_EQ(image->Header.HeaderSize, before.header);
  EXPECT_EQ(image->changed, before.changed);
  EXPECT_EQ(image->accessed, before.accessed);
  EXPECT_FALSE(image->HasMessage());

  // The moved offset still counts as patched.
  image->PatchByte(82, 0x98);
  EXPECT_EQ(Drain(*image),
            (std::vector<std::string>{"WARNING: Trying to patch offset $52 (=82) to value $98 (=152)."
                                      "\tOffset has already been patched to $99 (=153) before"}));
}

TEST(TExecutableInsert, FailuresLeaveEverythingUnchanged) {
  struct TCase {
    const char* name;
    std::uint16_t cs, ss, word, count;
    std::string error;  // empty: accepted
  };
  // Each resulting segment must stay below $A000: $9FF0 + $0F = $9FFF passes and $9FF0 + $10 does
  // not. The sum has to be checked before it is cut to 16 bits, since $FFFF + 1 would otherwise
  // turn into 0 and pass.
  const TCase cases[] = {
      {"code segment reaches A000", 0x9FF0, 0, 0, 0x10,
       "ERROR: Inserting paragraphs leads to bad initial code segment value"},
      {"code segment just below", 0x9FF0, 0, 0, 0x0F, ""},
      {"code segment wraps", 0xFFFF, 0, 0, 1,
       "ERROR: Inserting paragraphs leads to bad initial code segment value"},
      {"stack segment reaches A000", 0, 0x9FFF, 0, 1,
       "ERROR: Inserting paragraphs leads to bad initial stack segment value"},
      {"relocated segment reaches A000", 0, 0, 0x9FFF, 1,
       "ERROR: Inserting paragraphs leads to bad relocation segment at offset 4"},
      {"largest count", 0, 0, 0, 0x9FFF, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = Small(c.cs, c.ss);
    // Overwrites the word that Small relocates, so each case sets its own segment; passing true
    // restores the relocation that the byte writes removed.
    image->PatchWord(4, c.word, true);
    static_cast<void>(Drain(*image));
    const TState before = StateOf(*image);
    const bool failed = image->InsertParagraphs(c.count);
    EXPECT_EQ(failed, !c.error.empty());
    if (failed) {
      // All checks must come before the first change. The relocation case fails after both header
      // segments have passed, and even then neither they nor the image may have moved.
      EXPECT_EQ(StateOf(*image), before);
      EXPECT_EQ(Drain(*image), (std::vector<std::string>{c.error}));
    } else {
      EXPECT_EQ(image->imagesize, 100 + c.count * 16);
      EXPECT_FALSE(image->HasMessage());
    }
  }
}

TEST(TExecutableInsert, FirstBadRelocationInAscendingOrderIsReported) {
  TExecutable image;
  ASSERT_TRUE(image.Init(64));
  // Patched in descending order, so reporting offset 20 shows that the order of the offsets
  // decides, not the order of insertion. The message gives the offset before the move.
  image.PatchWord(40, 0x9FFF, true);
  image.PatchWord(20, 0x9FFF, true);
  static_cast<void>(Drain(image));
  EXPECT_TRUE(image.InsertParagraphs(1));
  EXPECT_EQ(
      Drain(image),
      (std::vector<std::string>{"ERROR: Inserting paragraphs leads to bad relocation segment at offset 20"}));
}

TEST(TExecutableInsert, RelocationOnTheHighByteOfARelocatedWordIsDropped) {
  TMzLayout layout;
  layout.image = TBytes(16, 0);
  // The words at 2 and 3 share a byte. The lower one wins: it moves to 18 and becomes 0 + 1.
  // Adjusting the other as well would change bytes of the first word, so the word at 19 must stay
  // 0.
  layout.relocations = {{2, 0}, {3, 0}};
  const auto image = Load(BuildMz(layout));
  ASSERT_NE(image, nullptr);
  ASSERT_FALSE(image->InsertParagraphs(1));
  EXPECT_EQ(Members(image->Relocations, 64), (TOffsets{18}));
  EXPECT_EQ(WordAt(image->data, 18), 1);
  EXPECT_EQ(WordAt(image->data, 19), 0);
}

TEST(TExecutableInsert, RelocationOnTheLastByteMovesWithoutItsValue) {
  // Its word would reach past the image: nothing outside is read or written.
  TMzLayout layout;
  layout.image = PatternImage(16);
  layout.relocations = {{15, 0}};
  const auto image = Load(BuildMz(layout));
  ASSERT_NE(image, nullptr);
  // The insertion succeeds despite the incomplete word. The relocation moves from 15 to 31, the
  // byte keeps its value, and the warning names the old offset.
  ASSERT_FALSE(image->InsertParagraphs(1));
  EXPECT_EQ(image->imagesize, 32);
  EXPECT_EQ(image->data[31], layout.image[15]);
  EXPECT_EQ(Members(image->Relocations, 64), (TOffsets{31}));
  EXPECT_EQ(Drain(*image),
            (std::vector<std::string>{"WARNING: relocation at offset $F (=15) reaches past the end of the "
                                      "image; its value was not adjusted"}));
}

}  // namespace
}  // namespace velkorn::test
