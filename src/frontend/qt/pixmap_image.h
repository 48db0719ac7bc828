// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// From the toolkit-neutral pixmap to Qt images.

#include <QIcon>
#include <QImage>

#include <vector>

#include "platform/pixmap.h"

namespace velkorn::gui {

// A deep copy, RGBA8888 or RGB888 as the pixmap is.
QImage ToQImage(const TPixmap& pixmap);
// Square icons whose side is the strip's height, from the left; none when
// the strip is empty.
std::vector<QIcon> CutIconStrip(const TPixmap& strip);

}  // namespace velkorn::gui
