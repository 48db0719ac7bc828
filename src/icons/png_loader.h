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
  // Images wider or taller than MaxSide, or with more pixels than
  // MaxPixels, are refused, so a forged header cannot make the decoder
  // allocate or walk rows without bound. An icon strip of four icons of 512
  // x 512 (2048 x 512) is the largest that fits both.
  static constexpr std::uint32_t MaxSide = 4096;
  static constexpr std::uint64_t MaxPixels = std::uint64_t{1} << 20;

  // Null for anything that is not a PNG of the subset or is cut short, and
  // for image data that could not fill the declared size even if it were
  // the most compressed zlib stream; the stream is closed in every case. An
  // image that ends (or reaches IEND) before its image data decodes to
  // all-zero pixels, and so does the part of the rows a damaged stream
  // leaves out.
  TBitmapPtr LoadBitmap(const TStreamPtr& stream) override;
};

}  // namespace velkorn
