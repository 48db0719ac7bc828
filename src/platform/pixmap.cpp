// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pixmap.h"

namespace velkorn {

// Keeps pixels in one zeroed array of rows padded to a multiple of 4 bytes: 5 RGB pixels take 15
// bytes, so the stride is 16. SetPixel and GetPixel share that layout and leave positions outside
// the pixmap alone. LoadPixmap offers one stream to each loader in turn until one returns a
// pixmap.
TPixmap::TPixmap(int pixmap_width, int pixmap_height, bool with_alpha)
    : width(pixmap_width > 0 ? pixmap_width : 0),
      height(pixmap_height > 0 ? pixmap_height : 0),
      alpha(with_alpha),
      stride(((width * (with_alpha ? 4 : 3)) + 3) & ~3),
      bytes(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)) {}

void TPixmap::SetPixel(int x, int y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t* pixel = bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                        static_cast<std::size_t>(x) * (alpha ? 4u : 3u);
  // Stored as R, G, B, A whatever the machine's byte order: 0x80FF0010 becomes FF 00 10 80.
  pixel[0] = static_cast<std::uint8_t>(colour >> 16);
  pixel[1] = static_cast<std::uint8_t>(colour >> 8);
  pixel[2] = static_cast<std::uint8_t>(colour);
  if (alpha) pixel[3] = static_cast<std::uint8_t>(colour >> 24);
}

std::uint32_t TPixmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::uint8_t* pixel = bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                              static_cast<std::size_t>(x) * (alpha ? 4u : 3u);
  const std::uint32_t a = alpha ? pixel[3] : 255u;
  return (a << 24) | (std::uint32_t{pixel[0]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[2];
}

TPixmapPtr LoadPixmap(const std::string& url) {
  const TStreamPtr stream = OpenStream(url, TOpenMode::Read);
  if (!stream) return nullptr;
  const std::int64_t start = stream->Pos();
  for (TPixmapLoader* loader = TPixmapLoader::First(); loader; loader = loader->Next()) {
    // The loader before may have read some of the stream, so each starts again from the same
    // position; if the stream cannot go back, the search ends.
    if (stream->Seek(start) != start) break;
    if (TPixmapPtr pixmap = loader->LoadPixmap(stream)) return pixmap;
  }
  return nullptr;
}

}  // namespace velkorn
