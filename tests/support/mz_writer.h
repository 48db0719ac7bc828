// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Builds MZ executables for tests from readable parts: header fields, a
// relocation table of segment:offset pairs and the load image.

#include <cstdint>
#include <string>
#include <vector>

namespace velkorn::test {

struct TRelocationEntry {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
};

struct TMzLayout {
  std::vector<std::uint8_t> image;
  std::vector<TRelocationEntry> relocations;
  // Header paragraphs; 0 = just enough for header and table.
  std::uint16_t headerParagraphs = 0;
  std::uint16_t relocOffset = 0x1C;
  std::uint16_t signature = 0x5A4D;  // "MZ"; 0x4D5A for "ZM"
  std::uint16_t minParagraphs = 0;
  std::uint16_t maxParagraphs = 0xFFFF;
  std::uint16_t initialSS = 0;
  std::uint16_t initialSP = 0x100;
  std::uint16_t checksum = 0;
  std::uint16_t initialIP = 0;
  std::uint16_t initialCS = 0;
  std::uint16_t overlayNum = 0;
  std::vector<std::uint8_t> extraData;  // bytes after the image
};

// The bytes of the file; page counts are computed from the layout.
std::vector<std::uint8_t> BuildMz(const TMzLayout& layout);

// An image of the given size with a recognisable pattern (byte i = i * 7 + 3).
std::vector<std::uint8_t> PatternImage(std::size_t size);

}  // namespace velkorn::test
