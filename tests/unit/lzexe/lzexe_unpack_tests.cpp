// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "image/executable.h"
#include "image/lzexe.h"
#include "platform/toolkit.h"
#include "support/temp_dir.h"
#include "unit/lzexe/lzexe_test_helpers.h"

namespace velkorn::test {
namespace {

// Packs images with known relocations and header values, unpacks them and checks that everything
// comes back, for the three LZEXE versions. The round trip runs over a grid of versions and image
// sizes and also checks the packer's statistics, so that a fixture that no longer exercises a
// token kind fails. The other tests cover sparse relocations, memory words, the ZM signature,
// target capacity and use from a path. The last one follows the unpacked buffer into
// TExecutable::LoadFile, which needs the stream rewound first.
std::vector<TRelocationEntry> SpreadRelocations(std::size_t count, std::uint32_t image_bytes,
                                                std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<TRelocationEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    // The range is 1 to image_bytes - 2, so the two-byte word at the address ends inside the
    // image. Address 0 stays out: a first distance of 0 has no form in a 0.91 table.
    const std::uint32_t linear = 1 + random() % (image_bytes - 2);
    // Any segment:offset form of the address will do.
    const std::uint16_t segment =
        static_cast<std::uint16_t>((linear >> 4) - std::min<std::uint32_t>(linear >> 4, random() % 0x800));
    // The segment was lowered by at most 0x7FF paragraphs, so the offset is at most 0x7FFF and
    // fits its word. Address 0x12345 lowered by 0x234 becomes segment 0x1000 and offset 0x2345.
    entries.push_back({static_cast<std::uint16_t>(linear - segment * 16u), segment});
  }
  return entries;
}

struct TRoundTrip {
  // Becomes part of the test name, so it must be unique in the table and made of letters and
  // digits.
  const char* name;
  std::size_t imageBytes;
  std::size_t relocations;
  bool extraLengthByte;
};

// Each version is combined with each row of RoundTrips, 3 * 4 = 12 runs.
class TLzexeRoundTrip : public testing::TestWithParam<std::tuple<TLzexeVersion, TRoundTrip>> {};

TEST_P(TLzexeRoundTrip, GivesBackTheImageRelocationsAndHeader) {
  const auto [version, c] = GetParam();
  TLzexePackLayout layout;
  layout.version = version;
  layout.image = MixedImage(c.imageBytes, static_cast<std::uint32_t>(c.imageBytes));
  layout.relocations = SpreadRelocations(c.relocations, static_cast<std::uint32_t>(c.imageBytes), 7);
  layout.extraLengthByte = c.extraLengthByte;
  // The header values all differ, so two fields restored in each other's place cannot pass.
  layout.initialIP = 0x1234;
  layout.initialCS = 0x0FED;
  layout.initialSS = 0x2345;
  layout.initialSP = 0x0800;
  layout.minParagraphs = 0x0123;
  // Neither 0 nor 0xFFFF, the two values for which the memory words are left alone, so this run
  // checks that they are restored.
  layout.maxParagraphs = 0x4000;
  layout.checksum = 0xBEEF;
  const TLzexePacked packed = PackLzexe(layout);

  const TUnpacked unpacked = UnpackBytes(packed.file);
  ASSERT_EQ(unpacked.result.status, TLzexeStatus::Unpacked);
  EXPECT_EQ(unpacked.result.version, LzexeVersionCode(version));
  const TMzFile mz = ParseMz(unpacked.file);
  EXPECT_TRUE(mz.image == layout.image) << "image differs";
  // Addresses are compared in linear form because many segment:offset pairs name the same byte and
  // the pair given to the packer need not come back.
  EXPECT_EQ(mz.Linear(),
            std::set<std::uint32_t>(packed.linearRelocations.begin(), packed.linearRelocations.end()));
  // A set drops repeats, so the count is checked apart to catch an entry written twice.
  EXPECT_EQ(mz.relocations.size(), packed.linearRelocations.size());
  EXPECT_EQ(mz.words[WordID], 0x5A4D);
  EXPECT_EQ(mz.words[WordRelocOffset], 28);
  EXPECT_EQ(mz.words[WordHeaderSize] * 16 % 512, 0);
  // The 28-byte header and 4 bytes per entry are rounded up to whole 512-byte pages: 12 entries
  // need 76 bytes and get 512.
  EXPECT_EQ(mz.words[WordHeaderSize] * 16u, (28 + 4 * mz.relocations.size() + 511) / 512 * 512);
  EXPECT_EQ(mz.words[WordInitialIP], 0x1234);
  EXPECT_EQ(mz.words[WordInitialCS], 0x0FED);
  EXPECT_EQ(mz.words[WordInitialSS], 0x2345);
  EXPECT_EQ(mz.words[WordInitialSP], 0x0800);
  EXPECT_EQ(mz.words[WordMinParagraphs], 0x0123);
  EXPECT_EQ(mz.words[WordMaxParagraphs], 0x4000);
  EXPECT_EQ(mz.words[WordChecksum], 0xBEEF);
  EXPECT_EQ(mz.words[WordOverlayNum], 0);
  EXPECT_EQ(unpacked.result.loadSize, static_cast<std::int64_t>(c.imageBytes));

  // The fixture really holds every kind of token and table entry.
  const TLzexePackStats& stats = packed.stats;
  EXPECT_GT(stats.literals, 0u);
  EXPECT_GT(stats.segmentMarks, 0u);
  // With the extra byte forced, lengths from 3 to 256 must all appear in that form. Otherwise each
  // length has to show up in the forms that can hold it: 2 to 5 short, 3 to 9 long, and 10 upwards
  // with the extra byte.
  if (c.extraLengthByte) {
    for (int length = 3; length <= 256; ++length) EXPECT_TRUE(stats.extraByteLengths.count(length)) << length;
  } else {
    for (int length = 2; length <= 5; ++length) EXPECT_GT(stats.shortMatches[length], 0u) << length;
    for (int length = 3; length <= 9; ++length) EXPECT_GT(stats.longMatches[length], 0u) << length;
    for (int length = 10; length <= 256; ++length)
      EXPECT_TRUE(stats.extraByteLengths.count(length)) << length;
  }
  // A gap above 255 bytes does not fit a 0.91 span byte and needs a word span or a segment step.
  // The 0.90 table has no spans, so it is left out.
  if (version != TLzexeVersion::V090 && c.imageBytes > 0x20000 && c.relocations > 0) {
    EXPECT_GT(stats.relocationSegmentSteps + stats.relocationWordSpans, 0u);
  }
}

const TRoundTrip RoundTrips[] = {
    {"Small", 150000, 0, false},
    {"ExtraLengthBytes", 150000, 12, true},
    {"ThousandsOfRelocations", 300000, 5000, false},
    {"NineHundredKilobytes", 900000, 2000, false},
};

std::string RoundTripName(const testing::TestParamInfo<TLzexeRoundTrip::ParamType>& param) {
  // Indexed by the enumerator's value, so the order must match TLzexeVersion. A finished name
  // looks like V091_Small.
  static const char* const VersionNames[] = {"V090", "V091", "V100"};
  return std::string(VersionNames[static_cast<int>(std::get<0>(param.param))]) + "_" +
         std::get<1>(param.param).name;
}

INSTANTIATE_TEST_SUITE_P(Versions, TLzexeRoundTrip,
                         testing::Combine(testing::Values(TLzexeVersion::V090, TLzexeVersion::V091,
                                                          TLzexeVersion::V100),
                                          testing::ValuesIn(RoundTrips)),
                         RoundTripName);

// The entries are offset first, then segment: linear 0x10, 0x1002 and 0xFFE, deliberately not in
// ascending order.
TLzexePackLayout SmallLayout(TLzexeVersion version) {
  TLzexePackLayout layout;
  layout.version = version;
  layout.image = MixedImage(12000, 3);
  layout.relocations = {{0x0010, 0x0000}, {0x0002, 0x0100}, {0x0FFE, 0x0000}};
  return layout;
}

// Sparse relocations: 0.91 spans need word spans and 0x0FFF segment steps.
TEST(TLzexeUnpack, RelocationsFarApartAndAboveSegment1000) {
  for (const TLzexeVersion version : {TLzexeVersion::V090, TLzexeVersion::V091, TLzexeVersion::V100}) {
    SCOPED_TRACE(LzexeVersionCode(version));
    TLzexePackLayout layout = SmallLayout(version);
    layout.image = PatternImage(0xF0000);
    // The last entry, 0xEFFF * 16 + 0xE = 0xEFFFE, is the final word of the 0xF0000-byte image.
    // The fourth and fifth are two spellings of the same address, 0x30100.
    layout.relocations = {{0x0003, 0x0000}, {0x0000, 0x1000}, {0x0005, 0x1FFF},
                          {0x0100, 0x3000}, {0x0000, 0x3010}, {0x000E, 0xEFFF}};
    const TLzexePacked packed = PackLzexe(layout);
    if (version != TLzexeVersion::V090) {
      EXPECT_GT(packed.stats.relocationSegmentSteps, 0u);
      EXPECT_GT(packed.stats.relocationWordSpans, 0u);
    }
    const TUnpacked unpacked = UnpackBytes(packed.file);
    ASSERT_EQ(unpacked.result.status, TLzexeStatus::Unpacked);
    const TMzFile mz = ParseMz(unpacked.file);
    // Six entries were given but they name five addresses, so the set holds five.
    EXPECT_EQ(mz.Linear(), (std::set<std::uint32_t>{0x3, 0x10000, 0x1FFF5, 0x30100, 0x30100 + 0x0, 0xEFFFE}));
    EXPECT_TRUE(mz.image == layout.image);
  }
}

TEST(TLzexeUnpack, MemoryWordsAreLeftAloneWhenMaxParagraphsIsZeroOrFFFF) {
  for (const std::uint16_t max_paragraphs : {std::uint16_t{0}, std::uint16_t{0xFFFF}}) {
    TLzexePackLayout layout = SmallLayout(TLzexeVersion::V091);
    layout.minParagraphs = 0x40;
    layout.maxParagraphs = max_paragraphs;
    const TMzFile mz = ParseMz(UnpackBytes(PackLzexe(layout).file).file);
    EXPECT_EQ(mz.words[WordMinParagraphs], 0x40);
    EXPECT_EQ(mz.words[WordMaxParagraphs], max_paragraphs);
  }
}

TEST(TLzexeUnpack, ZmSignatureIsPackedToo) {
  TLzexePackLayout layout = SmallLayout(TLzexeVersion::V100);
  layout.signature = 0x4D5A;
  const TUnpacked unpacked = UnpackBytes(PackLzexe(layout).file);
  ASSERT_EQ(unpacked.result.status, TLzexeStatus::Unpacked);
  EXPECT_EQ(ParseMz(unpacked.file).words[WordID], 0x4D5A);
}

TEST(TLzexeUnpack, OutputMustFitTheTarget) {
  TLzexePackLayout layout = SmallLayout(TLzexeVersion::V091);
  layout.image = MixedImage(100000, 5);
  const std::vector<std::uint8_t> file = PackLzexe(layout).file;
  const TUnpacked whole = UnpackBytes(file);
  ASSERT_EQ(whole.result.status, TLzexeStatus::Unpacked);
  const auto exact = static_cast<std::int32_t>(whole.file.size());
  // The capacity is an inclusive limit: a target of exactly the output size is enough, and one
  // byte less is refused.
  EXPECT_EQ(UnpackBytes(file, exact).result.status, TLzexeStatus::Unpacked);
  EXPECT_EQ(UnpackBytes(file, exact - 1).result.status, TLzexeStatus::TooLarge);
  EXPECT_EQ(UnpackBytes(file, 600).result.status, TLzexeStatus::TooLarge);  // only the header fits
  // Too small even for the 28 bytes of the MZ header.
  EXPECT_EQ(UnpackBytes(file, 20).result.status, TLzexeStatus::TooLarge);
}

TEST(TLzexeUnpack, ImageLargerThanOneMegabyteDoesNotFit) {
  TLzexePackLayout layout = SmallLayout(TLzexeVersion::V090);
  layout.relocations.clear();
  layout.image.assign(UnpackBufferBytes, 0x90);  // plus the header: too large
  EXPECT_EQ(UnpackBytes(PackLzexe(layout).file).result.status, TLzexeStatus::TooLarge);
  EXPECT_EQ(UnpackLZEXE(OpenConstMemory(nullptr, 0), CreateMemoryStream(64)), 1);
}

TEST(TLzexeUnpack, FromAPathLeavesTheTargetOpenForReading) {
  TTempDir dir;
  const TLzexePackLayout layout = SmallLayout(TLzexeVersion::V090);
  const std::string path = dir.Write("keen.exe", PackLzexe(layout).file);
  const auto target = CreateMemoryStream(UnpackBufferBytes);
  ASSERT_EQ(UnpackLZEXE(path, target), 0);
  EXPECT_EQ(DetectLZEXEFile(path), 90);
  // The stream is positioned after the unpacked data, so reading the signature needs a rewind.
  ASSERT_EQ(target->Seek(0), 0);
  std::uint16_t id = 0;
  ASSERT_TRUE(target->ReadWordLe(id));
  EXPECT_EQ(id, 0x5A4D);

  EXPECT_EQ(UnpackLZEXE(dir.File("missing.exe"), target), 1);
  EXPECT_EQ(DetectLZEXEFile(dir.File("missing.exe")), 0);
  // An ordinary MZ file without the LZEXE stub: both the unpacker and the detection must turn it
  // down.
  TMzLayout plain_layout;
  plain_layout.image = PatternImage(3000);
  const std::string plain = dir.Write("plain.exe", BuildMz(plain_layout));
  EXPECT_EQ(UnpackLZEXE(plain, CreateMemoryStream(UnpackBufferBytes)), 1);
  EXPECT_EQ(DetectLZEXEFile(plain), 0);
}

// The loader's road: unpack into the 1 MB buffer, rewind, load from it.
TEST(TLzexeUnpack, TheBufferLoadsAsAnExecutableWithoutExtraData) {
  TLzexePackLayout layout = SmallLayout(TLzexeVersion::V100);
  layout.image = MixedImage(70000, 8);
  layout.relocations = {{0x0002, 0x0000}, {0x0000, 0x1000}, {0x0007, 0x0FFF}};
  const std::vector<std::uint8_t> file = PackLzexe(layout).file;
  const auto buffer = CreateMemoryStream(UnpackBufferBytes);
  ASSERT_EQ(UnpackLZEXE(OpenConstMemory(file.data(), file.size()), buffer), 0);
  buffer->Seek(0);
  const auto executable = TExecutable::LoadFile(buffer);
  ASSERT_TRUE(executable);
  EXPECT_EQ(executable->imagesize, 70000);
  // Compares the first 70000 bytes, the length of the layout's image; the line above has checked
  // imagesize.
  EXPECT_TRUE(std::equal(layout.image.begin(), layout.image.end(), executable->data.begin()));
  // Relocations holds linear offsets: 0x1000:0000 is 0x10000 and 0x0FFF:0007 is 0xFFF7.
  for (const std::int32_t offset : {0x2, 0x10000, 0xFFF7})
    EXPECT_TRUE(executable->Relocations.Contains(offset)) << offset;
  // Offset 3 is the second byte of the word relocated at 2; the start of the word is the member,
  // not its other byte.
  EXPECT_FALSE(executable->Relocations.Contains(0x3));
  EXPECT_FALSE(executable->HasNotice());
}

}  // namespace
}  // namespace velkorn::test
