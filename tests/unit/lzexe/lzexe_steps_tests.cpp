// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "image/private/lzexe_internal.h"
#include "unit/lzexe/lzexe_test_helpers.h"

namespace velkorn::test {
namespace {

// Runs the LZEXE unpacker on small packed files and damages or replaces one part at a time:
// signature and header, relocation table, compressed tokens. The file tests go from a
// TLzexePackLayout through PackLzexe and UnpackBytes, then check the status or the image and
// entries that ParseMz reads back. The bit reader and DecompressLZEXE are also driven directly on
// raw bytes, where the place of each bit word among the data bytes matters. A refusal must name
// its stage: NotPacked, DamagedRelocations or DamagedData.
TLzexePackLayout TinyLayout(TLzexeVersion version) {
  TLzexePackLayout layout;
  layout.version = version;
  layout.image = MixedImage(3000, 11);
  layout.relocations = {{0x0004, 0x0000}, {0x0000, 0x0050}};
  return layout;
}

// Stores the low byte first, as MZ header words are laid out: 0x4D5A becomes the bytes 5A 4D, the
// letters ZM. The at() calls throw when the word would pass the end of the vector.
void SetWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value & 0xFF);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

// --- detection --------------------------------------------------------------------------

TEST(TLzexeDetect, RecognisesEachStubByItsSignature) {
  for (const TLzexeVersion version : {TLzexeVersion::V090, TLzexeVersion::V091, TLzexeVersion::V100}) {
    SCOPED_TRACE(LzexeVersionCode(version));
    const TLzexePacked packed = PackLzexe(TinyLayout(version));
    const TUnpacked unpacked = UnpackBytes(packed.file);
    EXPECT_EQ(unpacked.result.status, TLzexeStatus::Unpacked);
    EXPECT_EQ(unpacked.result.version, LzexeVersionCode(version));
    // One byte different anywhere in the compared 232 bytes: not packed.
    for (const std::size_t at : {std::size_t{0}, std::size_t{117}, LzexeSignatureBytes - 1}) {
      // A new copy for each position keeps the damage to one bit in one byte, so a missed
      // comparison at the first, a middle or the last signature byte cannot hide behind another.
      std::vector<std::uint8_t> file = packed.file;
      file[packed.entryOffset + at] ^= 0x01;
      EXPECT_EQ(UnpackBytes(file).result.status, TLzexeStatus::NotPacked) << at;
    }
  }
}

TEST(TLzexeDetect, HeaderAndEntryPointCases) {
  const TLzexePacked packed = PackLzexe(TinyLayout(TLzexeVersion::V091));
  // The entry segment counts paragraphs from the end of the 32-byte header, which is two
  // paragraphs long. A stub at file offset 0x0C20 is therefore at segment 0xC2 - 2 = 0xC0.
  const std::size_t stub_paragraphs = packed.stubOffset / 16 - 2;
  const struct {
    const char* name;
    std::size_t at;  // header word to change, or the new file length
    std::optional<std::uint16_t> value;
    TLzexeStatus expected;
  } cases[] = {
      {"ZM signature", 0x00, 0x4D5A, TLzexeStatus::Unpacked},
      {"no MZ signature", 0x00, 0x4D4D, TLzexeStatus::NotPacked},
      {"RelocOffset not 0x1C", 0x18, 0x40, TLzexeStatus::NotPacked},
      {"OverlayNum not 0", 0x1A, 1, TLzexeStatus::NotPacked},
      {"entry point beyond the file", 0x16, static_cast<std::uint16_t>(stub_paragraphs + 0x1000),
       TLzexeStatus::NotPacked},
      {"entry point one paragraph off", 0x16, static_cast<std::uint16_t>(stub_paragraphs + 1),
       TLzexeStatus::NotPacked},
      {"shorter than the 32-byte header", 31, std::nullopt, TLzexeStatus::NotPacked},
      {"ends at the entry point", packed.entryOffset, std::nullopt, TLzexeStatus::NotPacked},
      {"ends inside the stub", packed.entryOffset + 231, std::nullopt, TLzexeStatus::NotPacked},
      {"empty", 0, std::nullopt, TLzexeStatus::NotPacked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> file = packed.file;
    if (c.value) {
      SetWord(file, c.at, *c.value);
    } else {
      // Without a value the row shortens the file. The cut at entryOffset + 231 leaves all but the
      // last of the 232 signature bytes, and the cut at 31 is one byte short of a header.
      file.resize(c.at);
    }
    EXPECT_EQ(UnpackBytes(file).result.status, c.expected);
  }
}

// --- relocation tables ------------------------------------------------------------------

struct TTableCase {
  const char* name;
  int version;
  std::vector<std::uint8_t> table;  // from the table offset to the end of the file
  // When false, the unpacker must answer DamagedRelocations and the entries of the row are not
  // looked at.
  bool ok;
  std::vector<TRelocationEntry> entries;
};

// A 0.90 table is a row of groups, each a count word followed by that many offsets, and each group
// stands 0x1000 segments above the one before. {0, 2, 0x0010, 0xFFFF} is thus an empty group for
// segment 0 and two entries for segment 0x1000.
std::vector<std::uint8_t> Groups090(std::vector<std::uint16_t> words) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint16_t word : words) {
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  return bytes;
}

TEST(TLzexeRelocations, DecodesTheTablesOfBothFormats) {
  std::vector<std::uint16_t> one_entry = {1, 0x1234};
  // The first group takes two words, its count and its entry, and the other fifteen take one zero
  // count each: 2 + 15 = 17.
  one_entry.resize(17, 0);  // fifteen empty groups follow
  std::vector<std::uint16_t> second_group = {0, 2, 0x0010, 0xFFFF};
  // Here four words cover the first two groups, so fourteen zero counts complete the sixteen: 4 +
  // 14 = 18.
  second_group.resize(18, 0);
  std::vector<std::uint16_t> fifteen_groups(15, 0);
  // In the 0.91 rows a non-zero byte is the distance from the last entry, so 05 03 gives 5 and 8.
  // A zero byte announces a word: 0 moves on by 0x0FFF segments without an entry, 1 ends the
  // table, and another value is a long distance. The word 0x1234 gives linear address 0x1234,
  // stored as segment 0x0123 and offset 4.
  const TTableCase cases[] = {
      {"0.90 one entry in the first of 16 groups", 90, Groups090(one_entry), true, {{0x1234, 0x0000}}},
      {"0.90 entries of the second group",
       90,
       Groups090(second_group),
       true,
       {{0x0010, 0x1000}, {0xFFFF, 0x1000}}},
      {"0.90 fifteen groups only", 90, Groups090(fifteen_groups), false, {}},
      {"0.90 count larger than the table", 90, Groups090({3, 0x10, 0x20}), false, {}},
      {"0.90 odd byte at the end", 90, {0x01, 0x00, 0x34}, false, {}},
      {"0.91 byte spans, end word", 91, {0x05, 0x03, 0x00, 0x01, 0x00}, true, {{0x0005, 0}, {0x0008, 0}}},
      {"0.91 segment step then entry",
       91,
       {0x00, 0x00, 0x00, 0x05, 0x00, 0x01, 0x00},
       true,
       {{0x0005, 0x0FFF}}},
      {"0.91 word span normalises", 91, {0x00, 0x34, 0x12, 0x00, 0x01, 0x00}, true, {{0x0004, 0x0123}}},
      {"0.91 span byte 1 is an entry", 91, {0x01, 0x01, 0x00, 0x01, 0x00}, true, {{0x0001, 0}, {0x0002, 0}}},
      {"0.91 zero byte and the last byte 1", 91, {0x07, 0x00, 0x01}, true, {{0x0007, 0}}},
      {"0.91 zero byte and the last byte 2", 91, {0x07, 0x00, 0x02}, false, {}},
      {"0.91 zero byte at the end", 91, {0x07, 0x00}, false, {}},
      {"0.91 no end word", 91, {0x07, 0x08}, false, {}},
      {"0.91 empty", 91, {}, false, {}},
      {"1.00 uses the 0.91 table", 100, {0x00, 0x01, 0x00}, true, {}},
  };
  for (const TTableCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TLzexeVersion version = c.version == 90   ? TLzexeVersion::V090
                                  : c.version == 91 ? TLzexeVersion::V091
                                                    : TLzexeVersion::V100;
    TLzexePackLayout layout = TinyLayout(version);
    // The raw bytes stand in for the table made from layout.relocations, also when they are empty,
    // which is how the empty 0.91 table gets tested.
    layout.relocationTable = c.table;
    const TUnpacked unpacked = UnpackBytes(PackLzexe(layout).file);
    if (!c.ok) {
      EXPECT_EQ(unpacked.result.status, TLzexeStatus::DamagedRelocations);
      continue;
    }
    ASSERT_EQ(unpacked.result.status, TLzexeStatus::Unpacked);
    const TMzFile mz = ParseMz(unpacked.file);
    // The counts must agree before the loop, since it indexes both lists with the same i.
    ASSERT_EQ(mz.relocations.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(mz.relocations[i].offset, c.entries[i].offset) << i;
      EXPECT_EQ(mz.relocations[i].segment, c.entries[i].segment) << i;
    }
    EXPECT_EQ(mz.image, layout.image);
  }
}

// The header counts entries in one word: a table with more cannot be written.
TEST(TLzexeRelocations, MoreEntriesThanTheHeaderCanCountFail) {
  for (const std::size_t count : {std::size_t{0xFFFF}, std::size_t{0x10000}}) {
    SCOPED_TRACE(count);
    TLzexePackLayout layout = TinyLayout(TLzexeVersion::V090);
    // The highest address used is 0xFFFF * 3 + 1 = 0x2FFFE, so the image has room for every
    // relocated word and the entry count alone decides the outcome.
    layout.image = PatternImage(0x40000);
    layout.relocations.clear();
    for (std::size_t i = 0; i < count; ++i) {
      // Steps of three keep the addresses distinct and ascending. For i = 5 the address is 16,
      // which is split into offset 0 and segment 1.
      const std::uint32_t linear = static_cast<std::uint32_t>(i * 3 + 1);
      layout.relocations.push_back(
          {static_cast<std::uint16_t>(linear & 0xF), static_cast<std::uint16_t>(linear >> 4)});
    }
    const TUnpacked unpacked = UnpackBytes(PackLzexe(layout).file);
    EXPECT_EQ(unpacked.result.status,
              count <= 0xFFFF ? TLzexeStatus::Unpacked : TLzexeStatus::DamagedRelocations);
    if (count <= 0xFFFF) {
      EXPECT_EQ(ParseMz(unpacked.file).relocations.size(), count);
    }
  }
}

// --- bit reader and decoder -----------------------------------------------------------------

TEST(TBitstream, FetchesTheNextWordAsSoonAsTheSixteenthBitIsTaken) {
  // Two bit words, 0x8005 and 0x01AA, followed by one data byte. Bit words and data bytes share
  // one stream, so the moment a word is fetched decides which byte ReadByte returns: a late fetch
  // would give 0xAA here.
  const std::uint8_t bytes[] = {0x05, 0x80, 0xAA, 0x01, 0x7E};
  TLzexeSource source(OpenConstMemory(bytes, sizeof bytes));
  TBitstream bits = CreateBitstream(source);
  std::uint16_t taken = 0;
  for (int i = 0; i < 16; ++i) taken = static_cast<std::uint16_t>(taken | (bits.GetBit() << i));
  EXPECT_EQ(taken, 0x8005);
  std::uint8_t after = 0;
  ASSERT_TRUE(bits.ReadByte(after));
  EXPECT_EQ(after, 0x7E) << "the second word must already be in the bit buffer";
  EXPECT_EQ(bits.GetBit(), 0);  // 0x01AA, lowest bit first
  EXPECT_EQ(bits.GetBit(), 1);
  bits.Release();
  // Two words and one byte have been consumed, 2 + 2 + 1 = 5, which is the whole source.
  EXPECT_EQ(source.Pos(), 5);
  EXPECT_TRUE(source.AtEnd());
}

TEST(TBitstream, ReportsTheEndOnlyWhenABitIsMissing) {
  const std::uint8_t bytes[] = {0xFF, 0xFF, 0x01};
  TLzexeSource source(OpenConstMemory(bytes, sizeof bytes));
  TBitstream bits = CreateBitstream(source);
  // Taking the sixteenth bit already asks for a second word, and just one byte is left for it.
  // That bit must still be delivered; the failure shows at the seventeenth.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bits.GetBit(), 1);
  EXPECT_EQ(bits.GetBit(), -1);
  const std::uint8_t none[] = {0x01};
  TLzexeSource empty(OpenConstMemory(none, sizeof none));
  // A single byte cannot fill even the first word, so creation succeeds and the first bit reports
  // the end.
  EXPECT_EQ(CreateBitstream(empty).GetBit(), -1);
}

// Puts hand-written tokens in place of the compressed image and sends the file through the whole
// unpacker. The result is the unpacked image, or an empty vector when a refusal was expected, as
// there is then no MZ file to parse.
std::vector<std::uint8_t> UnpackTokens(TLzexeTokenWriter& writer, TLzexeStatus expected) {
  TLzexePackLayout layout = TinyLayout(TLzexeVersion::V091);
  layout.compressedData = writer.Finish();
  const TUnpacked unpacked = UnpackBytes(PackLzexe(layout).file);
  EXPECT_EQ(unpacked.result.status, expected);
  return expected == TLzexeStatus::Unpacked ? ParseMz(unpacked.file).image : std::vector<std::uint8_t>{};
}

TEST(TLzexeDecompress, TokenCases) {
  using TBytes = std::vector<std::uint8_t>;
  {
    SCOPED_TRACE("a segment mark copies nothing");
    TLzexeTokenWriter w;
    w.Literal('A');
    w.SegmentMark();
    w.Literal('B');
    w.End();
    EXPECT_EQ(UnpackTokens(w, TLzexeStatus::Unpacked), (TBytes{'A', 'B'}));
  }
  {
    SCOPED_TRACE("overlapping matches repeat what they produce");
    TLzexeTokenWriter w;
    w.Literal('x');
    w.Literal('y');
    // Arguments are length, then distance. Five bytes from two back turn "xy" into "xy" + "xyxyx";
    // the copy has to go byte by byte, because from the third byte on it reads what it has just
    // written.
    w.ShortMatch(5, 2);
    w.LongMatch(9, 3);
    w.LongMatch(3, 1, true);
    w.End();
    const std::string expected =
        "xy"
        "xyxyx"
        "xyxxyxxyx"
        "xxx";
    EXPECT_EQ(UnpackTokens(w, TLzexeStatus::Unpacked), TBytes(expected.begin(), expected.end()));
  }
  {
    SCOPED_TRACE("a match reaching before the first byte");
    TLzexeTokenWriter w;
    w.Literal('x');
    // One byte has been produced, so a distance of 2 points one byte before the start of the
    // image.
    w.ShortMatch(2, 2);
    w.End();
    UnpackTokens(w, TLzexeStatus::DamagedData);
  }
}

// The decoder on its own, with the compressed data at offset 0 of the source.
TLzexeStatus Decompress(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>* image = nullptr) {
  TLzexeSource source(OpenConstMemory(data.data(), data.size()));
  const auto target = CreateMemoryStream(UnpackBufferBytes);
  TLzexeUnpacker unpacker;  // headers of all zeros: data and image both at 0
  if (!unpacker.DecompressLZEXE(source, *target)) return unpacker.failure;
  if (image) image->assign(target->Data(), target->Data() + unpacker.loadSize);
  return TLzexeStatus::Unpacked;
}

TEST(TLzexeDecompress, DataMustReachItsEndMark) {
  TLzexeTokenWriter w;
  // Each literal uses one flag bit, so these fill fifteen of the sixteen bits of the first word.
  for (int i = 0; i < 15; ++i) w.Literal(static_cast<std::uint8_t>('a' + i));
  w.Bit(0);  // the sixteenth bit of the first word
  w.Bit(1);  // the first bit of the next
  // The bits 0 and 1 open a long match. The low three bits of 0xF0 are zero, so a length byte
  // follows, and a length byte of 0 marks the end of the data.
  w.Byte(0xFF);
  w.Byte(0xF0);
  w.Byte(0x00);
  std::vector<std::uint8_t> data = w.Finish();
  std::vector<std::uint8_t> image;
  EXPECT_EQ(Decompress(data, &image), TLzexeStatus::Unpacked);
  EXPECT_EQ(image.size(), 15u);
  // The bit word due after the sixteenth bit comes before the end mark's bytes.
  ASSERT_EQ(data.size(), 2 + 15 + 2 + 3u);
  // The literals fill offsets 2 to 16, so the second bit word starts at 17. It holds a single set
  // bit, the 1 that completes the match prefix.
  EXPECT_EQ(data[17], 0x01);
  // Every cut before the end mark is complete fails.
  for (std::size_t cut = 0; cut < data.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(
        Decompress(std::vector<std::uint8_t>(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut))),
        TLzexeStatus::DamagedData);
  }
}

// The longest displacement reaches exactly the first byte after 8192 bytes,
// also across window flushes.
TEST(TLzexeDecompress, LongestDisplacementAtTheEdgeOfTheHistory) {
  for (const std::size_t produced : {std::size_t{8191}, std::size_t{8192}, std::size_t{0x4000},
                                     std::size_t{0x4001}, std::size_t{0x6001}, std::size_t{50000}}) {
    SCOPED_TRACE(produced);
    TLzexeTokenWriter w;
    std::vector<std::uint8_t> expected;
    for (std::size_t i = 0; i < produced; ++i) {
      // i * 37 alone repeats every 256 bytes and would hide a displacement that is wrong by a
      // multiple of 256. Adding i / 251 breaks that period.
      const auto value = static_cast<std::uint8_t>(i * 37 + i / 251);
      w.Literal(value);
      expected.push_back(value);
    }
    // With 8191 bytes produced the match would start at index -1 and must be refused; with 8192 it
    // starts at index 0.
    w.LongMatch(256, 8192);
    w.End();
    const bool fits = produced >= 8192;
    const std::vector<std::uint8_t> image =
        UnpackTokens(w, fits ? TLzexeStatus::Unpacked : TLzexeStatus::DamagedData);
    if (!fits) continue;
    for (std::size_t i = 0; i < 256; ++i) expected.push_back(expected[produced - 8192 + i]);
    EXPECT_TRUE(image == expected);
  }
}

}  // namespace
}  // namespace velkorn::test
