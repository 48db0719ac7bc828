// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/mz_writer.h"

namespace velkorn::test {

namespace {
// Assembles an MZ file in memory: header words, relocation table, load image, then extra bytes.
// BuildMz fixes the header size first, since the page counts and the image position depend on it.
// PutWord stores each word low byte first and grows the vector when needed.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
}  // namespace

std::vector<std::uint8_t> BuildMz(const TMzLayout& layout) {
  const std::size_t table_end = layout.relocOffset + 4 * layout.relocations.size();
  std::size_t header_bytes = layout.headerParagraphs * 16u;
  // Rounds up to whole paragraphs: no relocations give 32 bytes, three with the table at 0x1C end
  // at 40 and give 48.
  if (header_bytes == 0) header_bytes = (std::max<std::size_t>(table_end, 28) + 15) / 16 * 16;
  std::vector<std::uint8_t> file(header_bytes, 0);
  const std::size_t length = header_bytes + layout.image.size();
  PutWord(file, 0x00, layout.signature);
  // The length leaves out extraData. 1000 bytes give 488 in the last page and 2 pages; a full last
  // page is stored as 0.
  PutWord(file, 0x02, static_cast<std::uint16_t>(length % 512));
  PutWord(file, 0x04, static_cast<std::uint16_t>((length + 511) / 512));
  PutWord(file, 0x06, static_cast<std::uint16_t>(layout.relocations.size()));
  PutWord(file, 0x08, static_cast<std::uint16_t>(header_bytes / 16));
  PutWord(file, 0x0A, layout.minParagraphs);
  PutWord(file, 0x0C, layout.maxParagraphs);
  PutWord(file, 0x0E, layout.initialSS);
  PutWord(file, 0x10, layout.initialSP);
  PutWord(file, 0x12, layout.checksum);
  PutWord(file, 0x14, layout.initialIP);
  PutWord(file, 0x16, layout.initialCS);
  PutWord(file, 0x18, layout.relocOffset);
  PutWord(file, 0x1A, layout.overlayNum);
  for (std::size_t i = 0; i < layout.relocations.size(); ++i) {
    PutWord(file, layout.relocOffset + 4 * i, layout.relocations[i].offset);
    PutWord(file, layout.relocOffset + 4 * i + 2, layout.relocations[i].segment);
  }
  // A table reaching past a fixed header size has grown the vector; cutting it back keeps the
  // image at header_bytes.
  file.resize(header_bytes);
  file.insert(file.end(), layout.image.begin(), layout.image.end());
  file.insert(file.end(), layout.extraData.begin(), layout.extraData.end());
  return file;
}

std::vector<std::uint8_t> PatternImage(std::size_t size) {
  std::vector<std::uint8_t> image(size);
  // The byte cast makes the pattern repeat every 256 bytes, with each value once per round.
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return image;
}

}  // namespace velkorn::test
