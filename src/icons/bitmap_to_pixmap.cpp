// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/bitmap_to_pixmap.h"

namespace velkorn {

// Passes a view because LoadBitmapFromStream closes its argument, then converts the decoded bitmap
// with its alpha kept.
TPixmapPtr TBitmapToPixmapConverter::LoadPixmap(const TStreamPtr& stream) {
  if (!stream) return nullptr;
  const TBitmapPtr bitmap = LoadBitmapFromStream(OpenStream(stream, TOpenMode::Read));
  return bitmap ? bitmap->ToPixmap(true) : nullptr;
}

}  // namespace velkorn
