// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/png_loader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <set>

#include "icons/bitmap_to_pixmap.h"
#include "icons/icon_loaders.h"
#include "unit/icons/png_builder.h"

namespace velkorn::test {
namespace {

// Asks TPngLoader directly, without the search through several loaders that LoadBitmapFromStream
// makes. A null result is how the tests below see a refusal.
TBitmapPtr Decode(const TBytes& file) {
  TPngLoader loader;
  return loader.LoadBitmap(OpenConstMemory(file.data(), file.size()));
}

// A pattern that uses every value of the depth and differs from row to row,
// so a filter or unpacking fault shows in some pixel.
TPngLayout Pattern(std::uint8_t colour_type, std::uint8_t depth, std::uint8_t interlace,
                   std::vector<std::uint8_t> filters) {
  TPngLayout layout;
  layout.width = 13;  // not a multiple of 8: rows end inside a byte
  layout.height = 11;
  layout.depth = depth;
  layout.colourType = colour_type;
  layout.interlace = interlace;
  layout.filters = std::move(filters);
  // The number of values a pixel of this depth can hold, and so the size of the palette: 16 at
  // depth 4.
  const unsigned values = 1u << depth;
  for (std::uint32_t y = 0; y < layout.height; ++y) {
    for (std::uint32_t x = 0; x < layout.width; ++x) {
      layout.pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * y * 13 + x * y) % values));
    }
  }
  // Only colour type 3 gets a palette; for greyscale it stays empty and BuildPng writes no PLTE.
  // Red and green run in opposite directions, so entries differ and swapped channels show: entry 1
  // is (1, 254, 7).
  if (colour_type == 3) {
    for (unsigned i = 0; i < values; ++i) {
      layout.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    }
  }
  return layout;
}

TEST(TPngLoader, DecodesEveryDepthFilterAndInterlaceOfTheSubset) {
  struct TCase {
    std::uint8_t colourType, depth, interlace;
    std::vector<std::uint8_t> filters;
  };
  // Over the 11 rows of the plain image each of the five filters comes up at least twice. The
  // second list, {4, 3}, puts Paeth on the very first row, where there is no row above to predict
  // from.
  const std::vector<std::uint8_t> all_filters = {0, 1, 2, 3, 4};
  std::vector<TCase> cases;
  for (const std::uint8_t colour_type : {0, 3}) {
    for (const std::uint8_t depth : {1, 2, 4, 8}) {
      for (const std::uint8_t interlace : {0, 1}) {
        cases.push_back({colour_type, depth, interlace, all_filters});
        cases.push_back({colour_type, depth, interlace, {4, 3}});
      }
    }
  }
  for (const TCase& test_case : cases) {
    SCOPED_TRACE(testing::Message() << "colour type " << int{test_case.colourType} << ", depth "
                                    << int{test_case.depth} << ", interlace " << int{test_case.interlace}
                                    << ", filters " << test_case.filters.size());
    const TPngLayout layout =
        Pattern(test_case.colourType, test_case.depth, test_case.interlace, test_case.filters);
    const TBitmapPtr bitmap = Decode(BuildPng(layout));
    // ASSERT rather than EXPECT, because the lines below dereference the bitmap.
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->fWidth, 13);
    EXPECT_EQ(bitmap->fHeight, 11);
    // fPixels has one byte per pixel at each depth, in image order even for an interlaced file, so
    // it can be compared with the input as it stands.
    EXPECT_EQ(bitmap->fPixels, layout.pixels);
    EXPECT_FALSE(bitmap->fNextFrame);
    if (test_case.colourType == 3) {
      ASSERT_EQ(bitmap->fColorTable.size(), layout.palette.size());
      // Entry 1 is (1, 254, 7) with full alpha, as there is no tRNS. It exists even at depth 1,
      // whose palette has two entries.
      EXPECT_EQ(bitmap->fColorTable[1], 0xFF01FE07u);
    } else {
      EXPECT_EQ(bitmap->fColorTable, std::vector<std::uint32_t>(256, 0));  // no PLTE: 256 zero entries
    }
  }
}

TEST(TPngLoader, PaethTiesPreferLeftThenUp) {
  // 8-bit greyscale, 2 x 2. Row 0 (filter None) holds up-left and up; row 1
  // is Paeth-filtered: its first byte restores the left value 0 (its
  // predictor is the byte above), its second byte is 7 plus the predictor.
  struct TCase {
    std::uint8_t upLeft, up, expected;
  };
  const TCase cases[] = {
      {10, 15, 7},      // left 0, up 15, up-left 10: left and up-left tie -> left
      {5, 15, 7 + 15},  // left 0, up 15, up-left 5: up and up-left tie -> up
  };
  for (const TCase& test_case : cases) {
    SCOPED_TRACE(testing::Message() << "up-left " << int{test_case.upLeft} << ", up " << int{test_case.up});
    TPngLayout layout;
    layout.width = 2;
    layout.height = 2;
    layout.colourType = 0;
    // Written by hand, so the expected ties do not rest on Predict in the builder. For up-left 10
    // the first byte of row 1 is 246, and 246 + 10 wraps to 0. The second is 7 plus the predictor:
    // 7 + 0 when left wins, where up-left would give 17. For up-left 5 it is 7 + 15 = 22, where
    // up-left would give 12.
    const TBytes filtered = {
        0, test_case.upLeft, test_case.up, 4, static_cast<std::uint8_t>(0 - test_case.upLeft), 7};
    const TBitmapPtr bitmap = Decode(BuildPngWithData(layout, Compress(filtered)));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->fPixels, (TBytes{test_case.upLeft, test_case.up, 0, test_case.expected}));
  }
}

TEST(TPngLoader, IgnoresPaddingBitsAndTreatsUnknownFilterAsNone) {
  // 1-bit, width 10: two bytes a row, the last 6 bits are padding (set here).
  TPngLayout layout;
  layout.width = 10;
  layout.height = 2;
  layout.depth = 1;
  layout.palette = {{0, 0, 0}, {255, 255, 255}};
  // Each row is a filter byte and two data bytes, and only the top two bits of the second one are
  // pixels. Filter 9 is not a PNG filter type; its row must come out exactly as stored, with no
  // prediction added.
  const TBytes filtered = {0, 0b10110011, 0b10111111, 9, 0b01000000, 0b01000000};
  const TBitmapPtr bitmap = Decode(BuildPngWithData(layout, Compress(filtered)));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->fPixels, (TBytes{1, 0, 1, 1, 0, 0, 1, 1, 1, 0,  //
                                     0, 1, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(TPngLoader, JoinsSplitImageDataAndSkipsAncillaryChunks) {
  TPngLayout layout = Pattern(3, 4, 0, {0, 1, 2, 3, 4});
  const TBitmapPtr whole = Decode(BuildPng(layout));
  // The cuts fall inside the zlib stream, so the three IDATs decode only as one continuous stream,
  // not each by itself. The two extra chunks stand between the palette and the image data.
  layout.dataChunks = 3;
  layout.beforeData = {{"tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}},
                       {"gAMA", {0, 0, 177, 143}}};
  const TBitmapPtr split = Decode(BuildPng(layout));
  ASSERT_TRUE(whole);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->fPixels, layout.pixels);
  EXPECT_EQ(split->fColorTable, whole->fColorTable);
}

TEST(TPngLoader, TransparencySetsAlphaOfLeadingEntriesOnly) {
  TPngLayout layout = Pattern(3, 2, 0, {0});
  // Two alpha values for four palette entries: the first two take them, the last two stay opaque.
  // An alpha of 0 leaves the colour in place, hence 0x0000FF07 and not plain zero.
  layout.transparency = {0, 128};
  const TBitmapPtr bitmap = Decode(BuildPng(layout));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->fColorTable,
            (std::vector<std::uint32_t>{0x0000FF07u, 0x8001FE07u, 0xFF02FD07u, 0xFF03FC07u}));

  layout.transparency = {10, 20, 30, 40, 50, 60};  // longer than the palette: the rest is ignored
  const TBitmapPtr longer = Decode(BuildPng(layout));
  ASSERT_TRUE(longer);
  ASSERT_EQ(longer->fColorTable.size(), 4u);
  // The fourth alpha value, 40, is 0x28; the colour of entry 3 is (3, 252, 7). The fifth and sixth
  // values must not make the table grow.
  EXPECT_EQ(longer->fColorTable[3], 0x2803FC07u);
}

TEST(TPngLoader, RefusesImagesOutsideTheSubset) {
  struct TCase {
    const char* name;
    std::uint8_t colourType, depth, interlace;
  };
  const TCase cases[] = {
      {"RGB", 2, 8, 0},          {"grey with alpha", 4, 8, 0}, {"RGBA", 6, 8, 0},
      {"16-bit grey", 0, 16, 0}, {"3-bit palette", 3, 3, 0},   {"unknown interlace", 3, 8, 2},
  };
  for (const TCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    TPngLayout layout;
    layout.width = 4;
    layout.height = 2;
    layout.colourType = test_case.colourType;
    layout.depth = test_case.depth;
    layout.interlace = test_case.interlace;
    // 40 zero bytes are more than any of these headers needs (RGBA takes 2 * (1 + 16) = 34), so a
    // lack of rows cannot be the reason for the refusal. BuildPng would not do here: the layout
    // has no pixels to filter.
    EXPECT_FALSE(Decode(BuildPngWithData(layout, Compress(TBytes(40, 0)))));
  }
}

TEST(TPngLoader, RefusesDamagedFilesWithoutReadingOutsideThem) {
  TPngLayout layout = Pattern(3, 8, 0, {0});
  const TBytes good = BuildPng(layout);
  // A valid header for the same 13 x 11 image, so that the file with the huge chunk length is in
  // order up to that chunk.
  const TBytes ihdr = Chunk("IHDR", IhdrData(13, 11, 8, 3, 0));

  TBytes bad_signature = good;
  bad_signature[1] = 'X';
  EXPECT_FALSE(Decode(bad_signature));

  TBytes data_first = Signature();
  const TBytes idat = Chunk("IDAT", Compress(TBytes(200, 0)));
  data_first.insert(data_first.end(), idat.begin(), idat.end());
  EXPECT_FALSE(Decode(data_first)) << "IDAT before IHDR";

  TBytes huge_length = Signature();
  huge_length.insert(huge_length.end(), ihdr.begin(), ihdr.end());
  // The chunk's data starts at offset 41 of a 44-byte file. Added in 32 bits, 41 + 0xFFFFFFF0
  // wraps to 25, which looks like a place inside the file, so a bounds check has to allow for the
  // wrap.
  huge_length.insert(huge_length.end(), {0xFF, 0xFF, 0xFF, 0xF0, 'I', 'D', 'A', 'T', 1, 2, 3});
  EXPECT_FALSE(Decode(huge_length)) << "chunk longer than the file";

  TPngLayout giant;
  // 100000 * 100000 is 10^10, more than 32 bits hold, so a product taken in 32 bits would come out
  // far smaller. Only the header carries this size; the stream holds ten bytes.
  giant.width = 100000;
  giant.height = 100000;
  EXPECT_FALSE(Decode(BuildPngWithData(giant, Compress(TBytes(10, 0))))) << "image too large";

  TBytes short_header = Signature();
  // Nine bytes: width, height and depth, then the data ends before the colour type.
  const TBytes ihdr_short = Chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8});
  short_header.insert(short_header.end(), ihdr_short.begin(), ihdr_short.end());
  EXPECT_FALSE(Decode(short_header)) << "IHDR shorter than 13 bytes";
}

TEST(TPngLoader, TruncatedFilesGiveNoBitmapUnlessCutBetweenChunks) {
  TPngLayout layout = Pattern(3, 4, 0, {0});
  const TBytes file = BuildPng(layout);
  // The signature is 8 bytes and the IHDR chunk 13 + 12 = 25. The file has one IDAT and no tRNS,
  // so the only other boundaries are those after PLTE and before the 12 bytes of IEND.
  const std::size_t after_ihdr = 8 + 25;
  const std::size_t after_idat = file.size() - 12;
  // Stops one byte short of the whole file, which other tests decode.
  for (std::size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE(length);
    const TBytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    const TBitmapPtr bitmap = Decode(prefix);
    // Only IEND is gone: the image data is complete, so the bitmap must be too.
    if (length == after_idat) {
      ASSERT_TRUE(bitmap);
      EXPECT_EQ(bitmap->fPixels, layout.pixels);
    } else if (length == after_ihdr || length == after_ihdr + 12 + 3 * 16) {
      // Ends before any image data: the declared size, all zero.
      ASSERT_TRUE(bitmap);
      EXPECT_EQ(bitmap->fPixels, TBytes(13 * 11, 0));
    } else {
      // Includes length 8, which ends cleanly after the signature but has no header to give a
      // size.
      EXPECT_FALSE(bitmap);
    }
  }
}

TEST(TPngLoader, DamagedImageDataLeavesZerosWhereDataIsMissing) {
  TPngLayout layout = Pattern(0, 8, 0, {0});
  TBytes compressed = Compress(FilteredRows(layout));
  // Cuts the zlib stream itself, while the chunks around it keep correct lengths. The decoder
  // therefore meets the end in the middle of inflating, not in the file structure.
  compressed.resize(compressed.size() / 2);
  const TBitmapPtr bitmap = Decode(BuildPngWithData(layout, compressed));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->fPixels.size(), layout.pixels.size());
  // The last pixel was 1504 % 256 = 224 in the pattern, so a zero here shows that it was filled in
  // and not decoded.
  EXPECT_EQ(bitmap->fPixels.back(), 0);
}

TEST(TPngLoader, RowsBehindTheEndOfTheDataAreZeroInBothInterlaceMethods) {
  // The same bitmap as when the missing rows are there as zero bytes.
  for (const std::uint8_t interlace : {0, 1}) {
    SCOPED_TRACE(int{interlace});
    TPngLayout layout = Pattern(3, 4, interlace, {0, 1, 2, 3, 4});
    TBytes rows = FilteredRows(layout);
    // Cuts before compressing, so the zlib stream is valid and merely short. Without interlace
    // there are 11 rows of 8 bytes: 88 / 3 = 29 bytes, three whole rows and five bytes of the
    // fourth.
    rows.resize(rows.size() / 3);
    TBytes padded = rows;
    // Zeros work as missing rows because a filter byte of 0 means no prediction, which leaves
    // those rows zero. In the row cut in the middle the missing bytes count as zero before its
    // filter is undone, so its predictions still apply.
    padded.resize(FilteredRows(layout).size(), 0);
    const TBitmapPtr cut = Decode(BuildPngWithData(layout, Compress(rows)));
    const TBitmapPtr zeros = Decode(BuildPngWithData(layout, Compress(padded)));
    ASSERT_TRUE(cut && zeros);
    EXPECT_EQ(cut->fPixels, zeros->fPixels);
  }
  // The tallest image there is, and data for two of its rows: the rows
  // behind the data are zero, and not walked one by one.
  TPngLayout tall;
  tall.width = 1;
  tall.height = TPngLoader::MaxSide;
  tall.depth = 4;
  // At depth 4 and width 1 a row is a filter byte and one data byte whose high half is the pixel:
  // 0x50 gives 5 and 0x30 gives 3.
  const TBitmapPtr bitmap = Decode(BuildPngWithData(tall, Compress(TBytes{0, 0x50, 0, 0x30})));
  ASSERT_TRUE(bitmap);
  ASSERT_EQ(bitmap->fPixels.size(), TPngLoader::MaxSide);
  EXPECT_EQ(bitmap->fPixels[0], 5);
  EXPECT_EQ(bitmap->fPixels[1], 3);
  EXPECT_EQ(std::count(bitmap->fPixels.begin(), bitmap->fPixels.end(), 0), TPngLoader::MaxSide - 2);
}

// A header may declare millions of rows for a file of a few hundred bytes
// (the fuzzer found 1 x 14,738,690 pixels in 706 bytes, two seconds under
// the sanitizers): such an image is refused before any row is walked, while
// data that deflate can make that small still decodes.
TEST(TPngLoader, RefusesDimensionsItsDataCannotFill) {
  // All pixels are index 0, so the rows are all zero bytes and compress as far as deflate allows.
  // The cast comes before the product so that it is taken in std::size_t.
  const auto zero_image = [](std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                             std::uint8_t interlace) {
    TPngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.depth = depth;
    layout.interlace = interlace;
    layout.palette = {{0, 0, 0}, {255, 255, 255}};
    layout.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    return layout;
  };
  // Empty data stands for all the rows of the layout, built in the loop below. The pixel cap is
  // held from both sides: 1024 x 1024 is 1,048,576 pixels and decodes, 2048 x 513 is 1,050,624 and
  // does not. In the first case a row takes two bytes, so 600,000 bytes fill 300,000 of the
  // 14,738,690 rows.
  const struct {
    const char* name;
    TPngLayout layout;
    TBytes data;
    bool decodes;
  } cases[] = {
      {"1 x 14,738,690 at 4 bits, 600 KB of rows", zero_image(1, 14738690, 4, 0), Compress(TBytes(600000, 0)),
       false},
      {"a side above the cap, with all its rows", zero_image(TPngLoader::MaxSide + 1, 1, 8, 0),
       Compress(TBytes(TPngLoader::MaxSide + 2, 0)), false},
      {"more pixels than the cap, with all its rows", zero_image(2048, 513, 8, 0), {}, false},
      {"1024 x 1024 with 10 bytes of rows", zero_image(1024, 1024, 8, 0), Compress(TBytes(10, 0)), false},
      {"1024 x 1024 interlaced with 10 bytes of rows", zero_image(1024, 1024, 8, 1), Compress(TBytes(10, 0)),
       false},
      {"1024 x 1024 of zeros at deflate's best", zero_image(1024, 1024, 8, 0), {}, true},
      {"1024 x 1024 interlaced of zeros at deflate's best", zero_image(1024, 1024, 8, 1), {}, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const TBytes data = test.data.empty() ? Compress(FilteredRows(test.layout)) : test.data;
    const TBytes file = BuildPngWithData(test.layout, data);
    const TBitmapPtr bitmap = Decode(file);
    EXPECT_EQ(bool(bitmap), test.decodes) << file.size() << " bytes";
    if (bitmap) {
      EXPECT_EQ(bitmap->fPixels, test.layout.pixels);
    }
  }
}

TEST(TPngLoader, SurvivesRandomlyDamagedFiles) {
  // Sanitizer builds turn any read or write outside a buffer into a failure.
  const TPngLayout layout = Pattern(3, 2, 1, {0, 1, 2, 3, 4});
  const TBytes file = BuildPng(layout);
  // A fixed seed gives the same 500 files in each run, so a failing round can be repeated.
  std::mt19937 random(20261222);
  for (int round = 0; round < 500; ++round) {
    TBytes damaged = file;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i)
      damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
    // Refusing a damaged file is a valid outcome; only a bitmap that is returned gets checked.
    // Damage may have changed the declared size, so the buffer is held against the bitmap's own
    // dimensions, not those of the layout.
    if (const TBitmapPtr bitmap = Decode(damaged)) {
      ASSERT_EQ(bitmap->fPixels.size(),
                static_cast<std::size_t>(bitmap->fWidth) * static_cast<std::size_t>(bitmap->fHeight));
      ASSERT_LE(bitmap->fColorTable.size(), 256u);
    }
  }
}

TEST(TBitmap, ToPixmapUsesTheColourTableAndATransparentColourBeyondIt) {
  TBitmap bitmap;
  bitmap.Init(3, 1);
  bitmap.fColorTable = {0xFF112233u, 0x80445566u};
  // Index 2 has no entry in the two-colour table; it must become fully transparent instead of
  // being read from behind the table.
  bitmap.fPixels = {0, 1, 2};
  const TPixmapPtr rgba = bitmap.ToPixmap(true);
  ASSERT_TRUE(rgba->HasAlpha());
  EXPECT_EQ(rgba->GetPixel(0, 0), 0xFF112233u);
  EXPECT_EQ(rgba->GetPixel(1, 0), 0x80445566u);
  EXPECT_EQ(rgba->GetPixel(2, 0), 0x00000000u);
  // The bytes lie in the order red, green, blue, alpha, although GetPixel gives 0xAARRGGBB.
  EXPECT_EQ((std::vector<std::uint8_t>(rgba->Bytes().begin(), rgba->Bytes().begin() + 4)),
            (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0xFF}));
  const TPixmapPtr rgb = bitmap.ToPixmap(false);
  EXPECT_FALSE(rgb->HasAlpha());
  EXPECT_EQ(rgb->Stride(), 12);  // 9 bytes, aligned to 4
  // Without an alpha channel the colour is kept as it is, not darkened by its alpha of 0x80, and
  // reads back as opaque.
  EXPECT_EQ(rgb->GetPixel(1, 0), 0xFF445566u);
}

// A loader asked before the PNG loader: it reads (or throws), then gives up.
class TGreedyLoader final : public TBitmapLoader {
 public:
  explicit TGreedyLoader(bool throws_ref) : throws(throws_ref) {}
  TBitmapPtr LoadBitmap(const TStreamPtr& stream) override {
    std::uint8_t byte = 0;
    for (int i = 0; i < 20; ++i) (void)stream->ReadByte(byte);
    // Counted before the throw, so that a throwing round also ends with one call.
    ++calls;
    if (throws) throw std::runtime_error("past the end");
    return nullptr;
  }
  bool throws = false;
  int calls = 0;
};

TEST(LoadBitmapFromStream, AsksEveryLoaderFromTheSameStartAndClosesTheStream) {
  TPngLayout layout = Pattern(3, 8, 0, {0});
  // The two bytes in front tell a rewind to the starting position from a rewind to 0, where the
  // PNG signature would not be found.
  TBytes file = {'x', 'y'};  // the PNG starts at the stream's position 2
  const TBytes png = BuildPng(layout);
  file.insert(file.end(), png.begin(), png.end());
  TPngLoader png_loader;
  for (const bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "throwing loader" : "refusing loader");
    // Made anew in each round, so calls starts at 0. Creating it is all the test does to have it
    // asked. Its reads move the stream on by up to 20 bytes, and in the second round its exception
    // must not leave LoadBitmapFromStream.
    TGreedyLoader greedy(throws);
    const TStreamPtr stream = OpenConstMemory(file.data(), file.size());
    ASSERT_EQ(stream->Seek(2), 2);
    const TBitmapPtr bitmap = LoadBitmapFromStream(stream);
    EXPECT_EQ(greedy.calls, 1);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->fPixels, layout.pixels);
    std::uint8_t byte = 0;
    EXPECT_FALSE(stream->ReadByte(byte)) << "stream left open";
  }
  // A file that cannot be opened gives a null bitmap, not an exception.
  EXPECT_FALSE(LoadBitmapFromStream(std::string("no/such/file.png")));
}

TEST(EmbeddedIcons, StripDecodesToFourIconsOfTheFivePaletteColours) {
  // This test creates no loader of its own, so the call has to come before the first load.
  RegisterIconLoaders();
  const TBitmapPtr bitmap = LoadBitmapFromStream(std::string("incbin::icons.png"));
  ASSERT_TRUE(bitmap);
  // The size is asserted because the index arithmetic below assumes rows of 64 pixels.
  ASSERT_EQ(bitmap->fWidth, 64);
  ASSERT_EQ(bitmap->fHeight, 16);
  EXPECT_EQ(bitmap->fColorTable,
            (std::vector<std::uint32_t>{0xFFFFFFFFu, 0xFF0000FFu, 0xFFFF0000u, 0xFF000000u, 0xFFFFFF00u}));
  EXPECT_EQ(std::set<std::uint8_t>(bitmap->fPixels.begin(), bitmap->fPixels.end()),
            (std::set<std::uint8_t>{0, 1, 2, 3, 4}));
  // The colours that make each icon, white (0) aside.
  const std::set<std::uint8_t> expected[4] = {{3, 4}, {2}, {1}, {3}};
  // Icon i takes columns 16 * i to 16 * i + 15 of the strip, so its pixel (x, y) is at y * 64 + i
  // * 16 + x: for icon 2, (5, 3) is at 192 + 32 + 5 = 229.
  for (int icon = 0; icon < 4; ++icon) {
    SCOPED_TRACE(icon);
    std::set<std::uint8_t> used;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x)
        used.insert(bitmap->fPixels[static_cast<std::size_t>(y * 64 + icon * 16 + x)]);
    }
    // White is the background of all four icons, so it is taken out before the sets are compared.
    used.erase(0);
    EXPECT_EQ(used, expected[icon]);
    EXPECT_EQ(bitmap->fPixels[static_cast<std::size_t>(15 * 64 + icon * 16)], 0) << "white corner";
  }

  // The same strip by the direct way to a pixmap, where pixels are colours and no longer palette
  // indexes: the corner that was index 0 is now opaque white.
  const TPixmapPtr pixmap = LoadPixmap("incbin::icons.png");
  ASSERT_TRUE(pixmap);
  EXPECT_TRUE(pixmap->HasAlpha());
  EXPECT_EQ(pixmap->Width(), 64);
  EXPECT_EQ(pixmap->GetPixel(0, 15), 0xFFFFFFFFu);
  EXPECT_EQ(pixmap->GetPixel(7, 5), 0xFF000000u) << "the exclamation mark";
}

}  // namespace
}  // namespace velkorn::test
