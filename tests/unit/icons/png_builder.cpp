// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit/icons/png_builder.h"

#include <zlib.h>

#include <cstdlib>

namespace velkorn::test {

namespace {

// One pass over the image: its pixel (x, y) is image pixel (x0 + x * dx, y0 + y * dy).
struct TPass {
  std::uint32_t x0, y0, dx, dy;
};
constexpr TPass Whole[] = {{0, 0, 1, 1}};
// The order is the order of the passes in the stream. Together they take each pixel once.
constexpr TPass Adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

std::uint8_t Predict(std::uint8_t filter, int left, int up, int up_left) {
  switch (filter) {
    case 1: return static_cast<std::uint8_t>(left);
    case 2: return static_cast<std::uint8_t>(up);
    case 3: return static_cast<std::uint8_t>((left + up) / 2);
    case 4: {
      const int p = left + up - up_left;
      const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - up_left);
      // The order of the comparisons settles ties: left, then up, then up-left. With left 0, up 15
      // and up-left 10, p is 5 and the distances are 5, 10 and 5, so left wins.
      return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? left : pb <= pc ? up : up_left);
    }
    default: return 0;
  }
}

void AppendIntBe(TBytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

TBytes FilteredRows(const TPngLayout& layout) {
  TBytes out;
  // Runs on across the passes, so the filter cycle does not restart with each pass.
  std::size_t row_index = 0;
  const bool adam7 = layout.interlace == 1;
  const TPass* const begin = adam7 ? Adam7 : Whole;
  const TPass* const end = adam7 ? Adam7 + 7 : Whole + 1;
  for (const TPass* pass = begin; pass != end; ++pass) {
    // Rounds up. For width 13 the second pass (x0 4, dx 8) gets (9 + 7) / 8 = 2 columns, 4 and 12.
    // The test against x0 keeps the unsigned subtraction from wrapping.
    const std::uint32_t width =
        layout.width > pass->x0 ? (layout.width - pass->x0 + pass->dx - 1) / pass->dx : 0;
    const std::uint32_t height =
        layout.height > pass->y0 ? (layout.height - pass->y0 + pass->dy - 1) / pass->dy : 0;
    // An empty pass adds nothing to the stream, not even filter bytes.
    if (width == 0 || height == 0) continue;
    const std::size_t row_bytes = (width * layout.depth + 7) / 8;
    // Made anew for each pass: its first row is predicted from zeros, not from the last row of the
    // pass before.
    TBytes prior(row_bytes, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
      TBytes row(row_bytes, 0);
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t value =
            layout.pixels[(pass->y0 + y * pass->dy) * layout.width + pass->x0 + x * pass->dx];
        const std::size_t bit = x * layout.depth;
        // The leftmost pixel goes into the highest bits: at depth 4, x = 1 gives bit 4 and a shift
        // of 0, the low half. Needs a depth of 1, 2, 4 or 8 and values below 2^depth, or pixels
        // would run into each other.
        row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | value << (8 - layout.depth - bit % 8));
      }
      // filters must not be empty, as its size is the divisor.
      const std::uint8_t filter = layout.filters[row_index++ % layout.filters.size()];
      out.push_back(filter);
      for (std::size_t i = 0; i < row_bytes; ++i) {
        const int left = i > 0 ? row[i - 1] : 0;
        const int up_left = i > 0 ? prior[i - 1] : 0;
        // Predicts from the unfiltered bytes, which a decoder has rebuilt by this point. The
        // difference wraps modulo 256: 10 - 15 is stored as 251.
        out.push_back(static_cast<std::uint8_t>(row[i] - Predict(filter, left, prior[i], up_left)));
      }
      prior = row;
    }
  }
  return out;
}

TBytes Compress(const TBytes& data) {
  uLongf length = compressBound(data.size());
  TBytes out(length);
  compress2(out.data(), &length, data.data(), data.size(), 9);
  // compress2 has replaced the upper bound in length with the size it wrote.
  out.resize(length);
  return out;
}

TBytes Chunk(const std::string& type, const TBytes& data) {
  TBytes out;
  // Counts the data alone; type, CRC and this field make a chunk 12 bytes longer than its data.
  AppendIntBe(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  AppendIntBe(out, static_cast<std::uint32_t>(crc));
  return out;
}

TBytes Signature() { return {137, 80, 78, 71, 13, 10, 26, 10}; }

TBytes IhdrData(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colour_type,
                std::uint8_t interlace) {
  TBytes data;
  AppendIntBe(data, width);
  AppendIntBe(data, height);
  data.insert(data.end(), {depth, colour_type, 0, 0, interlace});
  return data;
}

// Does not compare the header with the data, so a test can pair any dimensions with any stream.
// The palette goes before the transparency and both before the image data, the order PNG asks for.
TBytes BuildPngWithData(const TPngLayout& layout, const TBytes& compressed) {
  TBytes out = Signature();
  auto append = [&out](const TBytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
  append(Chunk("IHDR",
               IhdrData(layout.width, layout.height, layout.depth, layout.colourType, layout.interlace)));
  if (!layout.palette.empty()) {
    TBytes plte;
    for (const auto& rgb : layout.palette) plte.insert(plte.end(), rgb.begin(), rgb.end());
    append(Chunk("PLTE", plte));
  }
  if (!layout.transparency.empty()) append(Chunk("tRNS", layout.transparency));
  for (const TPngChunk& chunk : layout.beforeData) append(Chunk(chunk.type, chunk.data));
  const std::size_t pieces = static_cast<std::size_t>(layout.dataChunks);
  for (std::size_t i = 0; i < pieces; ++i) {
    // Each piece starts where the one before ended, so none of the stream is lost: 10 bytes in 3
    // pieces are cut at 3 and 6. With dataChunks 0 no IDAT is written.
    const std::size_t from = compressed.size() * i / pieces;
    const std::size_t to = compressed.size() * (i + 1) / pieces;
    append(Chunk("IDAT", TBytes(compressed.begin() + static_cast<std::ptrdiff_t>(from),
                                compressed.begin() + static_cast<std::ptrdiff_t>(to))));
  }
  append(Chunk("IEND", {}));
  return out;
}

TBytes BuildPng(const TPngLayout& layout) { return BuildPngWithData(layout, Compress(FilteredRows(layout))); }

}  // namespace velkorn::test
