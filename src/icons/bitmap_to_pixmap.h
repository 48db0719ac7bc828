// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bridge from the bitmap decoders to the toolkit's pixmap loaders: a
// toolkit that loads a pixmap (the icon strip) gets an RGBA pixmap of
// whatever a registered bitmap loader decodes.

#include "icons/bitmap.h"
#include "platform/pixmap.h"

namespace velkorn {

class TBitmapToPixmapConverter final : public TPixmapLoader {
 public:
  // Null when no bitmap loader decodes the stream. The stream itself stays
  // open, so the toolkit can offer it to its next pixmap loader.
  TPixmapPtr LoadPixmap(const TStreamPtr& stream) override;
};

}  // namespace velkorn
