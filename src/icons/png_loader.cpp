// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/png_loader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

namespace velkorn {

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature = {137, 80, 78, 71, 13, 10, 26, 10};

constexpr std::uint32_t ChunkType(const char (&name)[5]) {
  return (std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8) |
         std::uint32_t{static_cast<std::uint8_t>(name[3])};
}

constexpr std::uint32_t IhdrType = ChunkType("IHDR");
constexpr std::uint32_t PlteType = ChunkType("PLTE");
constexpr std::uint32_t TrnsType = ChunkType("tRNS");
constexpr std::uint32_t IdatType = ChunkType("IDAT");
constexpr std::uint32_t IendType = ChunkType("IEND");

constexpr std::uint8_t GreyscaleColour = 0;
constexpr std::uint8_t PaletteColour = 3;
constexpr std::size_t IhdrBytes = 13;
// Chunk data is read in pieces of this size, so a chunk length larger than
// the file fails at the end of the file instead of allocating it up front.
constexpr std::uint32_t ReadPieceBytes = 64 * 1024;

struct TChunkHeader {
  std::uint32_t length = 0;
  std::uint32_t type = 0;
};

// Where a pass of the image starts and how far apart its pixels are.
struct TPass {
  int x0 = 0, y0 = 0, dx = 1, dy = 1;
};
constexpr TPass WholeImage[] = {{0, 0, 1, 1}};
constexpr TPass Adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

struct TImageInfo {
  int depth = 0;
  bool interlaced = false;
};

bool ReadHeader(TStream& stream, TChunkHeader& header) {
  return stream.ReadIntBe(header.length) && stream.ReadIntBe(header.type);
}

bool AppendData(TStream& stream, std::uint32_t length, std::vector<std::uint8_t>& data) {
  while (length > 0) {
    const std::uint32_t piece = std::min(length, ReadPieceBytes);
    const std::size_t old_size = data.size();
    data.resize(old_size + piece);
    if (!stream.ReadBlock(data.data() + old_size, piece)) return false;
    length -= piece;
  }
  return true;
}

bool SkipCrc(TStream& stream) {
  std::uint32_t crc = 0;
  return stream.ReadIntBe(crc);
}

int PassLength(int full, int start, int step) { return full > start ? (full - start + step - 1) / step : 0; }

std::size_t RowBytes(int width, int depth) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) + 7) / 8;
}

std::uint8_t Paeth(int left, int up, int up_left) {
  const int estimate = left + up - up_left;
  const int to_left = std::abs(estimate - left);
  const int to_up = std::abs(estimate - up);
  const int to_up_left = std::abs(estimate - up_left);
  if (to_left <= to_up && to_left <= to_up_left) return static_cast<std::uint8_t>(left);
  if (to_up <= to_up_left) return static_cast<std::uint8_t>(up);
  return static_cast<std::uint8_t>(up_left);
}

// Filters work byte by byte with a distance of one byte to the left
// neighbour, which is right for every depth of the subset (one sample of at
// most 8 bits per pixel). An unknown filter type predicts 0.
void Unfilter(std::uint8_t filter, std::span<std::uint8_t> row, std::span<const std::uint8_t> prior) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int left = i > 0 ? row[i - 1] : 0;
    const int up = prior[i];
    const int up_left = i > 0 ? prior[i - 1] : 0;
    int predictor = 0;
    switch (filter) {
      case 1: predictor = left; break;
      case 2: predictor = up; break;
      case 3: predictor = (left + up) / 2; break;
      case 4: predictor = Paeth(left, up, up_left); break;
      default: break;
    }
    row[i] = static_cast<std::uint8_t>(row[i] + predictor);
  }
}

std::span<const TPass> PassesOf(const TImageInfo& info) {
  return info.interlaced ? std::span<const TPass>(Adam7) : std::span<const TPass>(WholeImage);
}

// The bytes of the filtered rows of every pass: what the zlib stream holds.
std::size_t FilteredBytes(const TBitmap& bitmap, const TImageInfo& info) {
  std::size_t filtered_bytes = 0;
  for (const TPass& pass : PassesOf(info)) {
    const int width = PassLength(bitmap.fWidth, pass.x0, pass.dx);
    const int height = PassLength(bitmap.fHeight, pass.y0, pass.dy);
    if (width > 0) filtered_bytes += static_cast<std::size_t>(height) * (1 + RowBytes(width, info.depth));
  }
  return filtered_bytes;
}

// Deflate codes at most 258 bytes in two bits (a length and a distance
// code), so no stream yields more than 1032 bytes per byte it has.
constexpr std::size_t MaxInflateRatio = 1032;

// True when no zlib stream of that many bytes could hold the image's rows: a
// forged header with next to no data, which would only cost the time of
// walking rows that are not there.
bool DataCannotFill(const TBitmap& bitmap, const TImageInfo& info, std::size_t compressed_bytes) {
  return FilteredBytes(bitmap, info) / MaxInflateRatio > compressed_bytes;
}

void DecodeImageData(TBitmap& bitmap, const TImageInfo& info, const std::vector<std::uint8_t>& compressed) {
  const std::span<const TPass> passes = PassesOf(info);
  std::vector<std::uint8_t> filtered(FilteredBytes(bitmap, info), 0);
  // zlib counts in longs, 32 bits on Windows: a size past that would only
  // make it fill or read less than the buffers hold, never more.
  uLongf filtered_length = static_cast<uLongf>(filtered.size());
  // A damaged stream leaves zeros where data is missing; the result code
  // would tell no more than that.
  (void)uncompress(filtered.data(), &filtered_length, compressed.data(),
                   static_cast<uLong>(compressed.size()));
  // zlib writes its output in order and says how much it wrote; the bytes
  // behind that stay zero.
  const std::size_t data_end = filtered_length;

  if (info.interlaced) std::fill(bitmap.fPixels.begin(), bitmap.fPixels.end(), std::uint8_t{255});
  const unsigned mask = (1u << info.depth) - 1;
  std::size_t position = 0;
  for (const TPass& pass : passes) {
    const int width = PassLength(bitmap.fWidth, pass.x0, pass.dx);
    const int height = PassLength(bitmap.fHeight, pass.y0, pass.dy);
    if (width == 0 || height == 0) continue;
    const std::size_t row_bytes = RowBytes(width, info.depth);
    std::vector<std::uint8_t> prior(row_bytes, 0);
    for (int y = 0; y < height; ++y) {
      if (position >= data_end) {
        // Past the end of the stream every row is zero bytes with filter 0:
        // its pixels are 0. Only an interlaced image (filled with 255) needs
        // them written; a header can declare millions of such rows.
        for (int rest = y; info.interlaced && rest < height; ++rest) {
          std::uint8_t* const pixels =
              bitmap.fPixels.data() +
              static_cast<std::size_t>(pass.y0 + rest * pass.dy) * static_cast<std::size_t>(bitmap.fWidth);
          for (int x = 0; x < width; ++x) pixels[pass.x0 + x * pass.dx] = 0;
        }
        position += static_cast<std::size_t>(height - y) * (1 + row_bytes);
        break;
      }
      const std::uint8_t filter = filtered[position];
      const std::span<std::uint8_t> row(filtered.data() + position + 1, row_bytes);
      Unfilter(filter, row, prior);
      std::uint8_t* const pixels = bitmap.fPixels.data() + static_cast<std::size_t>(pass.y0 + y * pass.dy) *
                                                               static_cast<std::size_t>(bitmap.fWidth);
      for (int x = 0; x < width; ++x) {
        const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(info.depth);
        const unsigned shift = 8u - static_cast<unsigned>(info.depth) - static_cast<unsigned>(bit % 8);
        pixels[pass.x0 + x * pass.dx] = static_cast<std::uint8_t>((unsigned{row[bit / 8]} >> shift) & mask);
      }
      std::copy(row.begin(), row.end(), prior.begin());
      position += 1 + row_bytes;
    }
  }
}

std::uint32_t ReadIntBe(std::span<const std::uint8_t> data, std::size_t at) {
  return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
         (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
}

// A bitmap for the header, or null when the image is outside the subset:
// another colour type, 16-bit (or invalid) depth, an unknown interlace
// method, an empty image or one above the size limits.
TBitmapPtr CreateBitmap(std::span<const std::uint8_t> ihdr, TImageInfo& info) {
  const std::uint32_t width = ReadIntBe(ihdr, 0);
  const std::uint32_t height = ReadIntBe(ihdr, 4);
  const std::uint8_t depth = ihdr[8];
  const std::uint8_t colour_type = ihdr[9];
  const std::uint8_t interlace = ihdr[12];
  if (colour_type != PaletteColour && colour_type != GreyscaleColour) return nullptr;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return nullptr;
  if (interlace > 1) return nullptr;
  if (width == 0 || height == 0 || width > TPngLoader::MaxSide || height > TPngLoader::MaxSide ||
      std::uint64_t{width} * height > TPngLoader::MaxPixels) {
    return nullptr;
  }
  info.depth = depth;
  info.interlaced = interlace == 1;
  auto bitmap = std::make_shared<TBitmap>();
  bitmap->Init(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  return bitmap;
}

class TStreamCloser {
 public:
  explicit TStreamCloser(TStream& stream_ref) : stream(stream_ref) {}
  ~TStreamCloser() { stream.Close(); }
  TStreamCloser(const TStreamCloser&) = delete;
  TStreamCloser& operator=(const TStreamCloser&) = delete;

 private:
  TStream& stream;
};

}  // namespace

TBitmapPtr TPngLoader::LoadBitmap(const TStreamPtr& stream_ptr) {
  if (!stream_ptr) return nullptr;
  TStream& stream = *stream_ptr;
  const TStreamCloser closer(stream);

  std::array<std::uint8_t, 8> signature = {};
  if (!stream.ReadBlock(signature.data(), signature.size()) || signature != PngSignature) return nullptr;

  TBitmapPtr bitmap;
  TImageInfo info;
  TChunkHeader header;
  bool have_header = false;  // the header of the chunk after an IDAT run
  for (;;) {
    if (!have_header && !ReadHeader(stream, header)) return nullptr;
    have_header = false;
    std::vector<std::uint8_t> data;
    if (header.type == IdatType) {
      if (!bitmap) return nullptr;
      // Consecutive IDAT chunks form one zlib stream.
      for (;;) {
        if (!AppendData(stream, header.length, data) || !SkipCrc(stream)) return nullptr;
        if (stream.Eof()) break;
        if (!ReadHeader(stream, header)) return nullptr;
        if (header.type != IdatType) {
          have_header = true;
          break;
        }
      }
      if (DataCannotFill(*bitmap, info, data.size())) return nullptr;
      DecodeImageData(*bitmap, info, data);
      if (have_header) continue;
      return bitmap;
    }
    if (header.type == IhdrType || header.type == PlteType || header.type == TrnsType) {
      if (!AppendData(stream, header.length, data)) return nullptr;
    } else if (!stream.Skip(header.length)) {
      return nullptr;
    }
    if (!SkipCrc(stream)) return nullptr;

    if (header.type == IhdrType) {
      if (data.size() < IhdrBytes) return nullptr;
      bitmap = CreateBitmap(data, info);
    } else if (header.type == PlteType) {
      if (!bitmap) return nullptr;
      // Indices are bytes: entries past 256 could never be used.
      const std::size_t entries = std::min<std::size_t>(data.size() / 3, 256);
      bitmap->fColorTable.assign(entries, 0);
      for (std::size_t i = 0; i < entries; ++i) {
        bitmap->fColorTable[i] = 0xFF000000u | (std::uint32_t{data[3 * i]} << 16) |
                                 (std::uint32_t{data[3 * i + 1]} << 8) | data[3 * i + 2];
      }
    } else if (header.type == TrnsType) {
      if (!bitmap) return nullptr;
      const std::size_t entries = std::min(data.size(), bitmap->fColorTable.size());
      for (std::size_t i = 0; i < entries; ++i) {
        bitmap->fColorTable[i] = (bitmap->fColorTable[i] & 0x00FFFFFFu) | (std::uint32_t{data[i]} << 24);
      }
    }
    if (header.type == IendType || stream.Eof()) return bitmap;
  }
}

}  // namespace velkorn
