// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Decoder for the PNG subset the program needs: palette and greyscale images
// of 1, 2, 4 or 8 bits per pixel, plain or Adam7-interlaced. CRCs and the
// compression and filter method fields are not checked.

#include <cstdint>

#include "icons/bitmap.h"

namespace velkorn {

class TPngLoader final : public TBitmapLoader {
 public:
  // Images with more pixels than this are refused, so a forged header cannot
  // make the decoder allocate without bound (4096 x 4096).
  static constexpr std::uint64_t MaxPixels = std::uint64_t{1} << 24;

  // Null for anything that is not a PNG of the subset or is cut short; the
  // stream is closed in every case. An image that ends (or reaches IEND)
  // before its image data decodes to all-zero pixels.
  TBitmapPtr LoadBitmap(const TStreamPtr& stream) override;
};

}  // namespace velkorn
