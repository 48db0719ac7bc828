// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Palette images and the decoders that produce them. Decoders register
// themselves in one global list (the newest is asked first); the icon strip of
// the message log is read through it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pixmap.h"
#include "platform/registry.h"
#include "platform/stream.h"

namespace velkorn {

class TBitmap;
using TBitmapPtr = std::shared_ptr<TBitmap>;

// One palette index (or grey sample) per pixel, rows top to bottom.
class TBitmap {
 public:
  // Size as given; a colour table of 256 transparent black entries and
  // width x height zero pixels. Negative sizes count as 0.
  void Init(std::int32_t width, std::int32_t height);

  // The colour of a pixel value as 0xAARRGGBB. A value beyond the end of the
  // colour table (a palette shorter than the indices used) is transparent
  // black, the colour every entry has before a palette is read.
  std::uint32_t Colour(std::uint8_t value) const;

  // A new pixmap of the same size: 32-bit RGBA when alpha is set, else 24-bit
  // RGB with the alpha dropped.
  TPixmapPtr ToPixmap(bool alpha) const;

  std::int32_t fWidth = 0;
  std::int32_t fHeight = 0;
  std::vector<std::uint32_t> fColorTable;  // 0xAARRGGBB
  std::vector<std::uint8_t> fPixels;       // fWidth * fHeight
  TBitmapPtr fNextFrame;                   // a following frame; PNG has none
};

// A loader is at the head of the global list from its construction; it
// leaves the list when it is destroyed.
class TBitmapLoader : public TRegistered<TBitmapLoader> {
 public:
  virtual ~TBitmapLoader() = default;

  // Decodes from the stream's current position; null when the data is not
  // of this loader's format or cannot be decoded. May throw on bad data.
  virtual TBitmapPtr LoadBitmap(const TStreamPtr& stream) = 0;
};

// Asks every registered loader, newest first, each from the same start
// position, and returns the first bitmap; a loader that throws counts as no
// bitmap. The stream is closed afterwards. Null when none decodes it.
TBitmapPtr LoadBitmapFromStream(const TStreamPtr& stream);
// The same on a path or "incbin::NAME"; null when it cannot be opened.
TBitmapPtr LoadBitmapFromStream(const std::string& url);

}  // namespace velkorn
