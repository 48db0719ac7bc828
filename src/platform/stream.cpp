// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stream.h"

namespace velkorn {

// --- helpers on every stream ---------------------------------------------------

bool TStream::ReadByte(std::uint8_t& value) { return Read(&value, 1) == 1; }

// Low byte first: the bytes 34 12 give 0x1234. After a short read value keeps its old content.
bool TStream::ReadWordLe(std::uint16_t& value) {
  std::uint8_t bytes[2] = {};
  if (Read(bytes, 2) != 2) return false;
  value = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}

bool TStream::ReadIntBe(std::uint32_t& value) {
  std::uint8_t bytes[4] = {};
  if (Read(bytes, 4) != 4) return false;
  // Each byte is widened to 32 bits before its shift, because a byte of 0x80 or more moved up 24
  // places would overflow an int. The bytes 00 00 01 02 give 258.
  value = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
          std::uint32_t{bytes[3]};
  return true;
}

bool TStream::ReadBlock(void* destination, std::int64_t count) {
  return count >= 0 && Read(destination, count) == count;
}

bool TStream::ReadLine(std::string& line) {
  line.clear();
  std::uint8_t byte = 0;
  if (!ReadByte(byte)) return false;
  while (byte != 10 && byte != 0) {
    if (byte != 13) line.push_back(static_cast<char>(byte));
    // Input that stops without a line end still yields the characters gathered so far, so this
    // leaves the loop instead of failing.
    if (!ReadByte(byte)) break;
  }
  return true;
}

bool TStream::Skip(std::int64_t count) {
  const std::int64_t target = Pos() + count;
  // The target is checked before Seek, so a refused skip does not move the stream. At position 10
  // of 12, skipping 2 succeeds and skipping 3 fails.
  return count >= 0 && target <= Size() && Seek(target) == target;
}

bool TStream::WriteByte(std::uint8_t value) { return Write(&value, 1) == 1; }

bool TStream::WriteWordLe(std::uint16_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF),
                                 static_cast<std::uint8_t>(value >> 8)};
  return Write(bytes, 2) == 2;
}

bool TStream::WriteIntBe(std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24),
                                 static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  return Write(bytes, 4) == 4;
}

// On false, part of the block may already have been written; nothing is rolled back.
bool TStream::WriteBlock(const void* source, std::int64_t count) {
  return count >= 0 && Write(source, count) == count;
}

bool TStream::WriteText(std::string_view text) {
  return WriteBlock(text.data(), static_cast<std::int64_t>(text.size()));
}

}  // namespace velkorn
