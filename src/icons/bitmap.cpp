// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/bitmap.h"

#include <exception>

namespace velkorn {

// Finds a registered loader that can decode a stream, and expands the resulting palette indices
// into a pixmap. Init sets up the colour table and index array; ToPixmap walks the indices and
// looks each one up through Colour.
void TBitmap::Init(std::int32_t width, std::int32_t height) {
  fWidth = width > 0 ? width : 0;
  fHeight = height > 0 ? height : 0;
  fColorTable.assign(256, 0);
  // Multiplied as std::size_t: 50000 x 50000 is already too large for std::int32_t.
  fPixels.assign(static_cast<std::size_t>(fWidth) * static_cast<std::size_t>(fHeight), 0);
}

std::uint32_t TBitmap::Colour(std::uint8_t value) const {
  return value < fColorTable.size() ? fColorTable[value] : 0;
}

TPixmapPtr TBitmap::ToPixmap(bool alpha) const {
  auto pixmap = std::make_shared<TPixmap>(fWidth, fHeight, alpha);
  if (fPixels.size() !=
      static_cast<std::size_t>(pixmap->Width()) * static_cast<std::size_t>(pixmap->Height())) {
    return pixmap;  // fields changed by hand: nothing safe to copy
  }
  // Follows the row order of fPixels: at width 4, pixel (1, 2) is index 9.
  std::size_t index = 0;
  for (int y = 0; y < pixmap->Height(); ++y) {
    for (int x = 0; x < pixmap->Width(); ++x) pixmap->SetPixel(x, y, Colour(fPixels[index++]));
  }
  return pixmap;
}

TBitmapPtr LoadBitmapFromStream(const TStreamPtr& stream) {
  if (!stream) return nullptr;
  TBitmapPtr bitmap;
  const std::int64_t start = stream->Pos();
  for (TBitmapLoader* loader = TBitmapLoader::First(); loader && !bitmap; loader = loader->Next()) {
    // A loader that gave up may have moved the position; if it cannot be restored, the search ends
    // with null.
    if (stream->Seek(start) != start) break;
    // Each loader gets a view, so one that closes its stream leaves the
    // stream open for the next.
    try {
      bitmap = loader->LoadBitmap(OpenStream(stream, TOpenMode::Read));
    } catch (const std::exception&) {
      bitmap = nullptr;
    }
  }
  stream->Close();
  return bitmap;
}

TBitmapPtr LoadBitmapFromStream(const std::string& url) {
  return LoadBitmapFromStream(OpenStream(url, TOpenMode::Read));
}

}  // namespace velkorn
