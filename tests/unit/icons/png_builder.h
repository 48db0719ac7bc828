// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Builds small PNG files for the decoder tests: pixels in, file bytes out,
// with the filter types, IDAT split and extra chunks a test asks for.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velkorn::test {

using TBytes = std::vector<std::uint8_t>;

struct TPngChunk {
  std::string type;  // four letters
  TBytes data;
};

struct TPngLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t depth = 8;
  std::uint8_t colourType = 3;
  std::uint8_t interlace = 0;
  TBytes pixels;                                     // one value per pixel, row by row
  std::vector<std::uint8_t> filters = {0};           // filter type of row i is filters[i % size]
  std::vector<std::array<std::uint8_t, 3>> palette;  // no PLTE when empty
  TBytes transparency;                               // no tRNS when empty
  std::vector<TPngChunk> beforeData;                 // written after PLTE/tRNS, before IDAT
  int dataChunks = 1;                                // the zlib stream split over this many IDATs
};

// The filtered rows of every pass, as the IDAT stream holds them uncompressed.
TBytes FilteredRows(const TPngLayout& layout);
TBytes Compress(const TBytes& data);
TBytes Chunk(const std::string& type, const TBytes& data);
TBytes Signature();
TBytes IhdrData(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colour_type,
                std::uint8_t interlace);
// A whole file; the IDAT data is FilteredRows compressed unless given.
TBytes BuildPng(const TPngLayout& layout);
TBytes BuildPngWithData(const TPngLayout& layout, const TBytes& compressed);

}  // namespace velkorn::test
