// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as a PNG. Whatever decodes must have pixels for
// its whole declared size and convert to a pixmap of that size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "icons/png_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static velkorn::TPngLoader loader;
  const velkorn::TBitmapPtr bitmap = loader.LoadBitmap(velkorn::OpenConstMemory(data, size));
  if (!bitmap) return 0;
  if (bitmap->fPixels.size() !=
      static_cast<std::size_t>(bitmap->fWidth) * static_cast<std::size_t>(bitmap->fHeight)) {
    std::abort();
  }
  if (bitmap->fPixels.size() <= (1u << 16)) {
    const velkorn::TPixmapPtr pixmap = bitmap->ToPixmap(true);
    if (pixmap->Width() != bitmap->fWidth || pixmap->Height() != bitmap->fHeight) std::abort();
  }
  return 0;
}
