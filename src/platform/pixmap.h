// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pixmaps and the registry of pixmap loaders. Toolkits load images (the icon
// strip) only through the registered loaders, newest first.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/stream.h"

namespace velkorn {

// A toolkit-neutral pixmap: 24-bit RGB or 32-bit RGBA, rows aligned to 4 bytes.
class TPixmap {
 public:
  TPixmap(int pixmap_width, int pixmap_height, bool with_alpha);

  int Width() const { return width; }
  int Height() const { return height; }
  bool HasAlpha() const { return alpha; }
  int Stride() const { return stride; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes; }
  // colour is 0xAARRGGBB; in RGB the alpha is dropped.
  void SetPixel(int x, int y, std::uint32_t colour);
  // 0xAARRGGBB (alpha 255 in RGB pixmaps).
  std::uint32_t GetPixel(int x, int y) const;

 private:
  int width = 0;
  int height = 0;
  bool alpha = false;
  int stride = 0;
  std::vector<std::uint8_t> bytes;
};

using TPixmapPtr = std::shared_ptr<TPixmap>;

// A loader is registered at the head of the list while it lives.
class TPixmapLoader : public TRegistered<TPixmapLoader> {
 public:
  virtual ~TPixmapLoader() = default;

  virtual TPixmapPtr LoadPixmap(const TStreamPtr& stream) = 0;
};

// Opens the url and asks every registered loader in turn; null when none can.
TPixmapPtr LoadPixmap(const std::string& url);

}  // namespace velkorn
