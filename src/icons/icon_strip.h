// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The icon strip at another size, for toolkits that draw icons in device
// pixels (a window on a monitor at 200 % wants 32 x 32 icons of the 16 x 16
// ones the strip holds).

#include "platform/pixmap.h"

namespace velkorn {

// The strip cut into square icons whose side is its height, each scaled to
// `side` pixels and followed by `gap` transparent columns: an RGBA pixmap of
// count * (side + gap) x side pixels. Every pixel is the area average of the
// source pixels it covers (alpha-weighted), so whole factors copy pixels
// as they are and others blend at the edges. Null for a strip with no
// square icon, or a side below 1.
TPixmapPtr ScaleIconStrip(const TPixmap& strip, int side, int gap);

}  // namespace velkorn
