#include "support/mz_writer.h"

namespace velkorn::test {

namespace {
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
}  // namespace

std::vector<std::uint8_t> BuildMz(const TMzSpec& spec) {
  const std::size_t table_end = spec.relocOffset + 4 * spec.relocations.size();
  std::size_t header_bytes = spec.headerParagraphs * 16u;
  if (header_bytes == 0) header_bytes = (std::max<std::size_t>(table_end, 28) + 15) / 16 * 16;
  std::vector<std::uint8_t> file(header_bytes, 0);
  const std::size_t length = header_bytes + spec.image.size();
  PutWord(file, 0x00, spec.signature);
  PutWord(file, 0x02, static_cast<std::uint16_t>(length % 512));
  PutWord(file, 0x04, static_cast<std::uint16_t>((length + 511) / 512));
  PutWord(file, 0x06, static_cast<std::uint16_t>(spec.relocations.size()));
  PutWord(file, 0x08, static_cast<std::uint16_t>(header_bytes / 16));
  PutWord(file, 0x0A, spec.minParagraphs);
  PutWord(file, 0x0C, spec.maxParagraphs);
  PutWord(file, 0x0E, spec.initialSS);
  PutWord(file, 0x10, spec.initialSP);
  PutWord(file, 0x12, spec.checksum);
  PutWord(file, 0x14, spec.initialIP);
  PutWord(file, 0x16, spec.initialCS);
  PutWord(file, 0x18, spec.relocOffset);
  PutWord(file, 0x1A, spec.overlayNum);
  for (std::size_t i = 0; i < spec.relocations.size(); ++i) {
    PutWord(file, spec.relocOffset + 4 * i, spec.relocations[i].offset);
    PutWord(file, spec.relocOffset + 4 * i + 2, spec.relocations[i].segment);
  }
  file.resize(header_bytes);
  file.insert(file.end(), spec.image.begin(), spec.image.end());
  file.insert(file.end(), spec.extraData.begin(), spec.extraData.end());
  return file;
}

std::vector<std::uint8_t> PatternImage(std::size_t size) {
  std::vector<std::uint8_t> image(size);
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return image;
}

}  // namespace velkorn::test
