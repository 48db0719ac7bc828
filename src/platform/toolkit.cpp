// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit.h"

#include <algorithm>

namespace velkorn {

namespace {
// Holds the application title and computes where anchored gadgets go after a resize. The title is
// a function-local static, built on first use, so setter and getter share one string even during
// static initialisation.
std::string& TitleStorage() {
  static std::string title;
  return title;
}
}  // namespace

void SetApplicationTitle(const std::string& title) { TitleStorage() = title; }
const std::string& ApplicationTitle() { return TitleStorage(); }

TGadgetBox PlaceAnchored(const TAnchoring& a, int client_width, int client_height) {
  const bool left = (a.anchors & AnchorLeft) != 0, right = (a.anchors & AnchorRight) != 0;
  const bool top = (a.anchors & AnchorTop) != 0, bottom = (a.anchors & AnchorBottom) != 0;
  const int x = left ? a.left : right ? client_width - a.right - a.width : a.left;
  // With left 20 and right 10, a client width of 500 gives 470.
  const int w = left && right ? client_width - a.left - a.right : a.width;
  const int y = top ? a.top : bottom ? client_height - a.bottom - a.height : a.top;
  const int h = top && bottom ? client_height - a.top - a.bottom : a.height;
  return {x, y, std::max(w, 0), std::max(h, 0)};
}

}  // namespace velkorn
