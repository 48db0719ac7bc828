// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/qt/pixmap_image.h"

#include <QPixmap>

namespace velkorn::gui {

// Copies a pixmap into an image that owns its bytes, and slices a horizontal strip into icons; an
// empty pixmap gives a null image.
QImage ToQImage(const TPixmap& pixmap) {
  if (pixmap.Width() == 0 || pixmap.Height() == 0) return {};
  const QImage view(pixmap.Bytes().data(), pixmap.Width(), pixmap.Height(), pixmap.Stride(),
                    pixmap.HasAlpha() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  return view.copy();  // the view borrows the pixmap's bytes
}

std::vector<QIcon> CutIconStrip(const TPixmap& strip) {
  std::vector<QIcon> icons;
  const int side = strip.Height();
  if (side <= 0) return icons;
  const QImage image = ToQImage(strip);
  // A remainder narrower than a full icon is dropped: 70 by 16 gives four icons.
  for (int x = 0; x + side <= strip.Width(); x += side) {
    icons.emplace_back(QPixmap::fromImage(image.copy(x, 0, side, side)));
  }
  return icons;
}

}  // namespace velkorn::gui
