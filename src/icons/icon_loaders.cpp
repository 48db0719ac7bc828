// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/icon_loaders.h"

#include "icons/bitmap_to_pixmap.h"
#include "icons/png_loader.h"

namespace velkorn {

// The loaders live for the whole run; the function-local statics make a
// second call a no-op.
void RegisterIconLoaders() {
  static TPngLoader png_loader;
  static TBitmapToPixmapConverter converter;
}

}  // namespace velkorn
