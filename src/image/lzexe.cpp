// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/lzexe.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "image/private/lzexe_internal.h"

namespace velkorn {

// The first 232 bytes of each release's decompressor, from its entry point.
const std::array<std::array<std::uint8_t, LzexeSignatureBytes>, 3> LzexeSignatures = {{
    // LZEXE 0.90
    {{
        0x06, 0x0E, 0x1F, 0x8B, 0x0E, 0x0C, 0x00, 0x8B, 0xF1, 0x4E, 0x89, 0xF7, 0x8C, 0xDB, 0x03, 0x1E, 0x0A,
        0x00, 0x8E, 0xC3, 0xB4, 0x00, 0x31, 0xED, 0xFD, 0xAC, 0x01, 0xC5, 0xAA, 0xE2, 0xFA, 0x8B, 0x16, 0x0E,
        0x00, 0x8A, 0xC2, 0x29, 0xC5, 0x8A, 0xC6, 0x29, 0xC5, 0x39, 0xD5, 0x74, 0x0C, 0xBA, 0x91, 0x01, 0xB4,
        0x09, 0xCD, 0x21, 0xB8, 0xFF, 0x4C, 0xCD, 0x21, 0x53, 0xB8, 0x53, 0x00, 0x50, 0xCB, 0x2E, 0x8B, 0x2E,
        0x08, 0x00, 0x8C, 0xDA, 0x89, 0xE8, 0x3D, 0x00, 0x10, 0x76, 0x03, 0xB8, 0x00, 0x10, 0x29, 0xC5, 0x29,
        0xC2, 0x29, 0xC3, 0x8E, 0xDA, 0x8E, 0xC3, 0xB1, 0x03, 0xD3, 0xE0, 0x89, 0xC1, 0xD1, 0xE0, 0x48, 0x48,
        0x8B, 0xF0, 0x8B, 0xF8, 0xF3, 0xA5, 0x09, 0xED, 0x75, 0xD8, 0xFC, 0x8E, 0xC2, 0x8E, 0xDB, 0x31, 0xF6,
        0x31, 0xFF, 0xBA, 0x10, 0x00, 0xAD, 0x89, 0xC5, 0xD1, 0xED, 0x4A, 0x75, 0x05, 0xAD, 0x89, 0xC5, 0xB2,
        0x10, 0x73, 0x03, 0xA4, 0xEB, 0xF1, 0x31, 0xC9, 0xD1, 0xED, 0x4A, 0x75, 0x05, 0xAD, 0x89, 0xC5, 0xB2,
        0x10, 0x72, 0x22, 0xD1, 0xED, 0x4A, 0x75, 0x05, 0xAD, 0x89, 0xC5, 0xB2, 0x10, 0xD1, 0xD1, 0xD1, 0xED,
        0x4A, 0x75, 0x05, 0xAD, 0x89, 0xC5, 0xB2, 0x10, 0xD1, 0xD1, 0x41, 0x41, 0xAC, 0xB7, 0xFF, 0x8A, 0xD8,
        0xE9, 0x13, 0x00, 0xAD, 0x8B, 0xD8, 0xB1, 0x03, 0xD2, 0xEF, 0x80, 0xCF, 0xE0, 0x80, 0xE4, 0x07, 0x74,
        0x0C, 0x88, 0xE1, 0x41, 0x41, 0x26, 0x8A, 0x01, 0xAA, 0xE2, 0xFA, 0xEB, 0xA6, 0xAC, 0x08, 0xC0, 0x74,
        0x40, 0x3C, 0x01, 0x74, 0x05, 0x88, 0xC1, 0x41, 0xEB, 0xEA, 0x89,
    }},
    // LZEXE 0.91
    {{
        0x06, 0x0E, 0x1F, 0x8B, 0x0E, 0x0C, 0x00, 0x8B, 0xF1, 0x4E, 0x89, 0xF7, 0x8C, 0xDB, 0x03, 0x1E, 0x0A,
        0x00, 0x8E, 0xC3, 0xFD, 0xF3, 0xA4, 0x53, 0xB8, 0x2B, 0x00, 0x50, 0xCB, 0x2E, 0x8B, 0x2E, 0x08, 0x00,
        0x8C, 0xDA, 0x89, 0xE8, 0x3D, 0x00, 0x10, 0x76, 0x03, 0xB8, 0x00, 0x10, 0x29, 0xC5, 0x29, 0xC2, 0x29,
        0xC3, 0x8E, 0xDA, 0x8E, 0xC3, 0xB1, 0x03, 0xD3, 0xE0, 0x89, 0xC1, 0xD1, 0xE0, 0x48, 0x48, 0x8B, 0xF0,
        0x8B, 0xF8, 0xF3, 0xA5, 0x09, 0xED, 0x75, 0xD8, 0xFC, 0x8E, 0xC2, 0x8E, 0xDB, 0x31, 0xF6, 0x31, 0xFF,
        0xBA, 0x10, 0x00, 0xAD, 0x89, 0xC5, 0xD1, 0xED, 0x4A, 0x75, 0x05, 0xAD, 0x89, 0xC5, 0xB2, 0x10, 0x73,
        0x03, 0xA4, 0xEB, 0xF1, 0x31, 0xC9, 0xD1, 0xED, 0x4A, 0x75, 0x05, 0xAD, 0x89, 0xC5, 0xB2, 0x10, 0x72,
        0x22, 0xD1, 0xED, 0x4A, 0x75, 0x05, 0xAD, 0x89, 0xC5, 0xB2, 0x10, 0xD1, 0xD1, 0xD1, 0xED, 0x4A, 0x75,
        0x05, 0xAD, 0x89, 0xC5, 0xB2, 0x10, 0xD1, 0xD1, 0x41, 0x41, 0xAC, 0xB7, 0xFF, 0x8A, 0xD8, 0xE9, 0x13,
        0x00, 0xAD, 0x8B, 0xD8, 0xB1, 0x03, 0xD2, 0xEF, 0x80, 0xCF, 0xE0, 0x80, 0xE4, 0x07, 0x74, 0x0C, 0x88,
        0xE1, 0x41, 0x41, 0x26, 0x8A, 0x01, 0xAA, 0xE2, 0xFA, 0xEB, 0xA6, 0xAC, 0x08, 0xC0, 0x74, 0x34, 0x3C,
        0x01, 0x74, 0x05, 0x88, 0xC1, 0x41, 0xEB, 0xEA, 0x89, 0xFB, 0x83, 0xE7, 0x0F, 0x81, 0xC7, 0x00, 0x20,
        0xB1, 0x04, 0xD3, 0xEB, 0x8C, 0xC0, 0x01, 0xD8, 0x2D, 0x00, 0x02, 0x8E, 0xC0, 0x89, 0xF3, 0x83, 0xE6,
        0x0F, 0xD3, 0xEB, 0x8C, 0xD8, 0x01, 0xD8, 0x8E, 0xD8, 0xE9, 0x72,
    }},
    // LZEXE 1.00
    {{
        0x50, 0x06, 0x0E, 0x1F, 0x8B, 0x0E, 0x0C, 0x00, 0x8B, 0xF1, 0x4E, 0x89, 0xF7, 0x8C, 0xDB, 0x03, 0x1E,
        0x0A, 0x00, 0x8E, 0xC3, 0xFD, 0xF3, 0xA4, 0x53, 0xB8, 0x2C, 0x00, 0x50, 0xCB, 0x2E, 0x8B, 0x2E, 0x08,
        0x00, 0x8C, 0xDA, 0x89, 0xE8, 0x3D, 0x00, 0x10, 0x76, 0x03, 0xB8, 0x00, 0x10, 0x29, 0xC5, 0x29, 0xC2,
        0x29, 0xC3, 0x8E, 0xDA, 0x8E, 0xC3, 0xB1, 0x03, 0xD3, 0xE0, 0x89, 0xC1, 0x48, 0xD1, 0xE0, 0x8B, 0xF0,
        0x8B, 0xF8, 0xF3, 0xA5, 0x09, 0xED, 0x75, 0xD9, 0xFC, 0x8E, 0xC2, 0x8E, 0xDB, 0x31, 0xF6, 0x31, 0xFF,
        0xBA, 0x10, 0x00, 0xAD, 0x89, 0xC5, 0xD1, 0xED, 0x4A, 0x75, 0x05, 0xAD, 0x89, 0xC5, 0xB2, 0x10, 0x73,
        0x03, 0xA4, 0xEB, 0xF1, 0x31, 0xC9, 0xD1, 0xED, 0x4A, 0x75, 0x05, 0xAD, 0x89, 0xC5, 0xB2, 0x10, 0x72,
        0x22, 0xD1, 0xED, 0x4A, 0x75, 0x05, 0xAD, 0x89, 0xC5, 0xB2, 0x10, 0xD1, 0xD1, 0xD1, 0xED, 0x4A, 0x75,
        0x05, 0xAD, 0x89, 0xC5, 0xB2, 0x10, 0xD1, 0xD1, 0x41, 0x41, 0xAC, 0xB7, 0xFF, 0x8A, 0xD8, 0xE9, 0x13,
        0x00, 0xAD, 0x8B, 0xD8, 0xB1, 0x03, 0xD2, 0xEF, 0x80, 0xCF, 0xE0, 0x80, 0xE4, 0x07, 0x74, 0x0C, 0x88,
        0xE1, 0x41, 0x41, 0x26, 0x8A, 0x01, 0xAA, 0xE2, 0xFA, 0xEB, 0xA6, 0xAC, 0x08, 0xC0, 0x74, 0x34, 0x3C,
        0x01, 0x74, 0x05, 0x88, 0xC1, 0x41, 0xEB, 0xEA, 0x89, 0xFB, 0x83, 0xE7, 0x0F, 0x81, 0xC7, 0x00, 0x20,
        0xB1, 0x04, 0xD3, 0xEB, 0x8C, 0xC0, 0x01, 0xD8, 0x2D, 0x00, 0x02, 0x8E, 0xC0, 0x89, 0xF3, 0x83, 0xE6,
        0x0F, 0xD3, 0xEB, 0x8C, 0xD8, 0x01, 0xD8, 0x8E, 0xD8, 0xE9, 0x72,
    }},
}};

namespace {

// Matches at least this far back are copied in chunks of this size; the
// window has room for a whole chunk past the longest match.
constexpr std::size_t CopyChunkBytes = 16;
// A literal run may add 15 bytes after the flush check.
static_assert(LzexeFlushThreshold + 15 + 256 + CopyChunkBytes <= LzexeWindowBytes);

// Keeps the low 16 bits, so results outside the range of a header word wrap: -1 becomes 0xFFFF and
// 0x10000 becomes 0.
inline std::uint16_t Low16(std::int64_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

}  // namespace

// --- buffered source -----------------------------------------------------------------

TLzexeSource::TLzexeSource(TStreamPtr source) : stream(std::move(source)) {
  if (stream) {
    // The buffer is taken to start where the stream stands now. A negative position, a failed
    // query, counts as 0.
    bufferStart = std::max<std::int64_t>(stream->Pos(), 0);
    streamSize = stream->Size();
  }
  // No larger than the file (most are far smaller than a block), at least a
  // page.
  bufferBytes = std::clamp<std::int64_t>(streamSize, MinBufferBytes, BufferBytes);
  // Not zero-filled: only bytes read into it are looked at.
  buffer = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[static_cast<std::size_t>(bufferBytes)]);
  // An empty span, so the first read goes through Refill. The stream stands at bufferStart plus
  // the number of bytes held, and Seek and Refill keep it so.
  next = end = buffer.get();
}

// Moves within the held bytes when it can and otherwise drops them and moves the stream. Pointers
// from an earlier span are stale once the buffer has been refilled.
bool TLzexeSource::Seek(std::int64_t position) {
  if (position < 0 || !stream) return false;
  const std::int64_t held = end - buffer.get();
  // The position just past the held bytes counts as inside: the stream already stands there, and
  // the next read refills from it.
  if (position >= bufferStart && position <= bufferStart + held) {
    next = buffer.get() + (position - bufferStart);
    return true;
  }
  const std::int64_t reached = stream->Seek(position);
  // The held bytes are dropped even when the stream did not get to the wanted place, so that bytes
  // of the old position cannot be read as if they were at the new one.
  next = end = buffer.get();
  bufferStart = std::max<std::int64_t>(reached, 0);
  // After a false result the source stands where the stream ended up, not where it was before.
  return reached == position;
}

// Call it when the held bytes are used up, since whatever is left between next and end is lost.
bool TLzexeSource::Refill() {
  if (!stream) return false;
  // Must come before the read, while `end` still tells how many bytes the old block held.
  bufferStart += end - buffer.get();
  const std::int64_t got = stream->Read(buffer.get(), bufferBytes);
  next = buffer.get();
  // A failed read gives an empty block, just as the end of the file does. Both look the same to
  // callers, who get false.
  end = next + std::max<std::int64_t>(got, 0);
  return got > 0;
}

// Takes the word byte by byte, so it may straddle two blocks: 0x34 at the end of one and 0x12 at
// the start of the next give 0x1234. If the second byte is missing, the first has been consumed
// and `value` is unchanged.
bool TLzexeSource::ReadWordSlow(std::uint16_t& value) {
  std::uint8_t low = 0;
  std::uint8_t high = 0;
  if (!ReadByte(low) || !ReadByte(high)) return false;
  value = static_cast<std::uint16_t>(low | (high << 8));
  return true;
}

// Lets a reader that walks the span with its own pointer report how far it got. `consumed` must
// point into the current block. The returned span replaces the old one, because a refill
// overwrites the buffer, and an empty span means that the input has ended.
TLzexeSpan TLzexeSource::Advance(const std::uint8_t* consumed) {
  next = consumed;
  if (next == end) Refill();
  return {next, end};
}

// The bit reader takes over the source's span and works on its own copies of the pointers. While
// it is in use, bytes must be read through it, since the source does not see its progress.
TBitstream CreateBitstream(TLzexeSource& source) {
  TBitstream bits;
  bits.fp = &source;
  const TLzexeSpan span = source.Span();
  bits.next = span.next;
  bits.end = span.end;
  std::uint16_t word = 0;
  // The first 16 bits are loaded ahead because the data begins with a word of token bits. With
  // fewer than two bytes left, none are loaded here.
  if (bits.ReadWord(word)) {
    bits.buf = word;
    bits.count = 16;
  }
  return bits;
}

// --- the steps ------------------------------------------------------------------------

std::int64_t TLzexeUnpacker::StubSegmentOffset() const {
  // Both values are in paragraphs, so a header of 2 and a code segment of 0x0100 give file offset
  // 0x1020. The 64-bit sum keeps large values from wrapping at 16 bits.
  return (std::int64_t{packedHeader.HeaderSize} + packedHeader.InitialCS) * ParagraphBytes;
}

// Has to run before the other steps: it fills packedHeader, from which they find the stub and the
// data, and sets the version that selects the table format.
bool TLzexeUnpacker::DetectLZEXE(TLzexeSource& source) {
  // Set in advance, so each early return below already carries the right reason.
  failure = TLzexeStatus::NotPacked;
  version = 0;
  if (!source.Seek(0)) return false;
  for (const auto field : ExeHeaderFileOrder) {
    if (!source.ReadWord(packedHeader.*field)) return false;
  }
  for (std::uint16_t& word : packedExtra) {
    if (!source.ReadWord(word)) return false;
  }
  // Starts as a copy so that fields no later step sets, such as the ID and the overlay number,
  // pass into the unpacked file. MinParagraphs is later reduced from this copied value.
  unpackedHeader = packedHeader;
  if (packedHeader.ID != MzSignature && packedHeader.ID != ZmSignature) return false;
  // 0x1C is 28, the length of the 14-word MZ header, so the relocation table position must
  // directly follow it.
  if (packedHeader.OverlayNum != 0 || packedHeader.RelocOffset != 0x1C) return false;

  const std::int64_t entry = StubSegmentOffset() + packedHeader.InitialIP;
  // Seeking past the end may succeed on some streams, so an entry point with no bytes behind it is
  // turned away separately.
  if (!source.Seek(entry) || source.AtEnd()) return false;
  bool matches[3] = {true, true, true};
  for (std::size_t i = 0; i < LzexeSignatureBytes; ++i) {
    std::uint8_t byte = 0;
    if (!source.ReadByte(byte)) return false;
    // The releases are tested side by side, so the bytes are read once. A single mismatch rules a
    // release out for good. A file that ends within the signature is rejected above even if it
    // matched so far.
    for (std::size_t t = 0; t < 3; ++t) matches[t] = matches[t] && LzexeSignatures[t][i] == byte;
  }
  for (std::size_t t = 0; t < 3; ++t) {
    if (matches[t]) {
      version = LzexeVersionCodes[t];
      return true;
    }
  }
  return false;
}

// The shared exit of both table decoders. The offset goes out before the segment, the order of an
// MZ relocation entry, and the count rises once both words are written.
bool TLzexeUnpacker::WriteEntry(TStream& target, std::uint16_t offset, std::uint16_t segment) {
  // The MZ header counts entries in one word; more cannot be written back.
  if (relocationCount >= 0xFFFF) return Fail(TLzexeStatus::DamagedRelocations);
  if (!target.WriteWordLe(offset) || !target.WriteWordLe(segment)) return Fail(TLzexeStatus::TooLarge);
  ++relocationCount;
  return true;
}

// Restores the program's entry registers from the stub, writes the plain relocation table and pads
// the header. It must run before DecompressLZEXE, which needs stubData and the final header size
// to place its input and output.
bool TLzexeUnpacker::BuildLZEXERelocations(TLzexeSource& source, TStream& target, int version_code) {
  const std::int64_t stub_offset = StubSegmentOffset();
  if (!source.Seek(stub_offset)) return Fail(TLzexeStatus::DamagedRelocations);
  for (std::uint16_t& word : stubData) {
    if (!source.ReadWord(word)) return Fail(TLzexeStatus::DamagedRelocations);
  }
  unpackedHeader.InitialIP = stubData[0];
  unpackedHeader.InitialCS = stubData[1];
  unpackedHeader.InitialSP = stubData[2];
  unpackedHeader.InitialSS = stubData[3];
  unpackedHeader.RelocOffset = 0x1C;

  // The first 28 bytes are skipped for now: the header depends on the size of the unpacked image
  // and is written last.
  if (target.Seek(28) != 28) return Fail(TLzexeStatus::TooLarge);
  relocationCount = 0;
  bool decoded = false;
  if (version_code == 90) {
    decoded = ReadRelocations090(source, target, stub_offset);
  } else if (version_code == 91 || version_code == 100) {
    decoded = ReadRelocations091(source, target, stub_offset);
  } else {
    return Fail(TLzexeStatus::NotPacked);
  }
  // The decoder has already recorded the reason, so it is passed on unchanged.
  if (!decoded) return false;
  unpackedHeader.NumRelocs = Low16(relocationCount);

  const std::int64_t p = target.Pos();
  if (p < 0) return Fail(TLzexeStatus::TooLarge);
  // Rounds the header up to a multiple of 512 bytes. Ten entries end at 28 + 40 = 68, so 444 zeros
  // follow and HeaderSize becomes 32 paragraphs. At 1000 the difference is negative, and the mask
  // still gives the right 24. A position already on a multiple adds nothing.
  const std::int64_t fill = (0x200 - (p & 0xFFFF)) & 0x1FF;
  unpackedHeader.HeaderSize = Low16((p + fill) >> 4);
  static constexpr std::uint8_t Zeros[0x200] = {};
  if (!target.WriteBlock(Zeros, fill)) return Fail(TLzexeStatus::TooLarge);
  return true;
}

// Sixteen groups, one per 64 KB of the image: a count word, then that many
// offset words within the group's segment (0x0000, 0x1000, ... 0xF000).
bool TLzexeUnpacker::ReadRelocations090(TLzexeSource& source, TStream& target, std::int64_t stub_offset) {
  // The table lies at a fixed distance from the start of the stub's segment, not from its entry
  // point.
  if (!source.Seek(stub_offset + LzexeRelocations090Offset)) return Fail(TLzexeStatus::DamagedRelocations);
  std::uint16_t segment = 0;
  do {
    std::uint16_t entries = 0;
    // Each of the sixteen counts must be present: a group without relocations still has its count
    // word, holding 0.
    if (source.AtEnd() || !source.ReadWord(entries)) return Fail(TLzexeStatus::DamagedRelocations);
    for (int i = 0; i < entries; ++i) {
      std::uint16_t offset = 0;
      if (source.Remaining() < 2 || !source.ReadWord(offset)) return Fail(TLzexeStatus::DamagedRelocations);
      // The stored offset is kept as it is, so an entry may have any 16-bit offset here, unlike
      // those of the 0.91 decoder.
      if (!WriteEntry(target, offset, segment)) return false;
    }
    // After 0xF000 the 16-bit sum wraps to 0, and that ends the loop after sixteen groups.
    segment = static_cast<std::uint16_t>(segment + 0x1000);
  } while (segment != 0);
  return true;
}

// Distances from one relocated word to the next: a byte 1..255, or a zero
// byte and a word. The word 0 moves the segment on by 0x0FFF paragraphs
// (a span too long for one word), the word 1 ends the table. Each entry is
// kept normalised, its offset below 16.
bool TLzexeUnpacker::ReadRelocations091(TLzexeSource& source, TStream& target, std::int64_t stub_offset) {
  if (!source.Seek(stub_offset + LzexeRelocations091Offset)) return Fail(TLzexeStatus::DamagedRelocations);
  // Offset and segment together are the running position. They carry over from entry to entry,
  // because the table stores distances and not addresses.
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
  for (;;) {
    std::uint8_t first = 0;
    if (source.AtEnd() || !source.ReadByte(first)) return Fail(TLzexeStatus::DamagedRelocations);
    std::uint16_t span = first;
    if (first == 0) {
      if (source.AtEnd()) return Fail(TLzexeStatus::DamagedRelocations);
      // A zero byte followed by a single last byte is accepted as the end of the table if that
      // byte is 1, the low half of an end word cut off by the end of the file.
      if (source.Remaining() == 1) {
        std::uint8_t last = 0;
        if (!source.ReadByte(last) || last != 1) return Fail(TLzexeStatus::DamagedRelocations);
        span = last;
      } else if (!source.ReadWord(span)) {
        return Fail(TLzexeStatus::DamagedRelocations);
      }
      if (span == 0) {
        // The offset stays and no entry is written: the mark moves the position by 65520 bytes,
        // and the next distance counts from there.
        segment = static_cast<std::uint16_t>(segment + 0x0FFF);
        continue;
      }
      if (span == 1) return true;
    }
    // From offset 12, a distance of 5 gives 17. The next line carries one paragraph into the
    // segment, and the offset that remains is 1.
    offset = static_cast<std::uint16_t>(offset + span);
    // Has to come before the offset is masked, since it uses the bits that the mask removes.
    segment = static_cast<std::uint16_t>(segment + ((offset & 0xFFF0) >> 4));
    offset = static_cast<std::uint16_t>(offset & 0x000F);
    if (!WriteEntry(target, offset, segment)) return false;
  }
}

// Tokens, each led by one or two bits:
//   1                 literal byte follows
//   0 0 b b  d        match of 2..5 bytes (bb + 2), d | 0xFF00 back
//   0 1  lo hi [x]    match reaching up to 8192 bytes back; hi & 7 gives 3..9
//                     bytes, or 0 and a byte x: 0 ends the data, 1 is a
//                     segment mark without output, else x + 1 bytes
bool TLzexeUnpacker::DecompressLZEXE(TLzexeSource& source, TStream& target) {
  // The fifth stub word says how many paragraphs in front of the stub's segment the packed data
  // begins. A value too large makes the offset negative, which Seek refuses, so it ends as damaged
  // data.
  const std::int64_t data_start =
      (std::int64_t{packedHeader.HeaderSize} + packedHeader.InitialCS - stubData[4]) * ParagraphBytes;
  // Relies on the HeaderSize set by BuildLZEXERelocations; the one of the packed file would put
  // the image in the wrong place.
  const std::int64_t image_start = std::int64_t{unpackedHeader.HeaderSize} * ParagraphBytes;
  if (!source.Seek(data_start)) return Fail(TLzexeStatus::DamagedData);
  if (target.Seek(image_start) != image_start) return Fail(TLzexeStatus::TooLarge);

  TBitstream bits = CreateBitstream(source);
  // Serves as output buffer and as history for matches, so bytes have to stay for a while after
  // they are decoded.
  std::vector<std::uint8_t> window(LzexeWindowBytes);
  std::uint8_t* const w = window.data();
  std::size_t length = 0;  // bytes held in the window
  for (;;) {
    // Checked once per token, before anything is added, which bounds what one round can append.
    // The paths that use `continue` come back through this check too.
    if (length > LzexeFlushThreshold) {
      if (!target.WriteBlock(w, LzexeFlushBytes)) return Fail(TLzexeStatus::TooLarge);
      // The newest bytes slide to the front so that later matches can still reach them. The two
      // areas may overlap, hence memmove.
      std::memmove(w, w + LzexeFlushBytes, length - LzexeFlushBytes);
      length -= LzexeFlushBytes;
    }
    // Takes a run of literals in one go and returns its length. On 0 the token is decoded step by
    // step below, which also covers a lone literal and the end of the input.
    if (const std::size_t run = bits.TakeLiterals(w + length)) {
      length += run;
      continue;
    }
    // A negative result means that no bit could be read. It is not equal to 1, so it falls through
    // to the common check after the second bit.
    const int kind = bits.GetBit();
    if (kind == 1) {
      std::uint8_t literal = 0;
      if (!bits.ReadByte(literal)) return Fail(TLzexeStatus::DamagedData);
      w[length++] = literal;
      continue;
    }
    const int form = bits.GetBit();
    if (kind < 0 || form < 0) return Fail(TLzexeStatus::DamagedData);
    std::size_t count = 0;
    std::size_t back = 0;  // distance to the first byte copied
    if (form == 0) {
      const int high = bits.GetBit();
      // The high bit comes first in the stream, so these two reads must keep their order.
      const int low = bits.GetBit();
      std::uint8_t d = 0;
      // The OR is negative when either bit is, so one comparison catches a failure of both reads.
      if ((high | low) < 0 || !bits.ReadByte(d)) return Fail(TLzexeStatus::DamagedData);
      // Bits 1 and 0 give 2 + 0 + 2 = 4 bytes.
      count = static_cast<std::size_t>((high << 1) + low + 2);
      // The byte is the low half of a negative 16-bit displacement: 0xFE reaches 2 bytes back and
      // 0 reaches 256.
      back = 0x100u - d;
    } else {
      std::uint8_t lo = 0;
      std::uint8_t hi = 0;
      if (!bits.ReadByte(lo) || !bits.ReadByte(hi)) return Fail(TLzexeStatus::DamagedData);
      // The upper five bits of hi become bits 8 to 12, and 0xE000 fills in the sign. With lo 0xF0
      // and hi 0xF8 this is 0xFFF0, or 16 back; with both 0 it is 0xE000, or 8192 back.
      back = 0x10000u - (lo | ((hi & 0xF8u) << 5) | 0xE000u);
      if ((hi & 7) != 0) {
        count = (hi & 7u) + 2;
      } else {
        std::uint8_t x = 0;
        if (!bits.ReadByte(x)) return Fail(TLzexeStatus::DamagedData);
        // Leaves the loop before the distance is used, so the distance stored with an end mark
        // does not matter.
        if (x == 0) break;
        if (x == 1) continue;
        // Since 0 and 1 are taken, x runs from 2 to 255 and gives 3 to 256 bytes. This is the
        // longest match, the 256 in the window assertion above.
        count = x + 1u;
      }
    }
    // Only possible before the first flush: later, more history is held
    // than any displacement reaches.
    if (back > length) return Fail(TLzexeStatus::DamagedData);
    std::uint8_t* const out = w + length;
    // Lies within the window because the distance was checked against the bytes held.
    const std::uint8_t* const from = out - back;
    if (back >= CopyChunkBytes) {
      // Whole chunks: each reads only bytes that are final by then, and the
      // bytes written past the match lie in the window's spare room, to be
      // overwritten by the next tokens before they can be flushed.
      for (std::size_t i = 0; i < count; i += CopyChunkBytes) std::memcpy(out + i, from + i, CopyChunkBytes);
    } else {
      // Source and destination overlap when the distance is shorter than the match. With a
      // distance of 1 and a count of 5, the last byte is repeated five times, which needs this
      // forward order, byte by byte.
      for (std::size_t i = 0; i < count; ++i) out[i] = from[i];  // repeats what it produces
    }
    length += count;
  }
  bits.Release();
  // Writes what the flushes left behind. A short image may never have reached the threshold and
  // then goes out here in one piece.
  if (!target.WriteBlock(w, static_cast<std::int64_t>(length))) return Fail(TLzexeStatus::TooLarge);
  // Taken from the position right after the last write, so nothing else may be written in between.
  loadSize = target.Pos() - image_start;
  return true;
}

// Comes last because the page counts need loadSize and the memory fields need stubData. Until it
// has run, the target has no valid header.
bool TLzexeUnpacker::WriteLZEXEHeader(TStream& target) {
  // With a packed maximum of 0 both memory fields keep their packed values.
  if (packedHeader.MaxParagraphs != 0) {
    // The memory counted for unpacking is taken off again, the byte count of the seventh stub word
    // rounded up to paragraphs. With 32 in the sixth word and 309 in the seventh, this is 32 + 20
    // + 9 = 61.
    const std::int64_t stub_paragraphs =
        std::int64_t{stubData[5]} + ((std::int64_t{stubData[6]} + 15) >> 4) + 9;
    unpackedHeader.MinParagraphs = Low16(unpackedHeader.MinParagraphs - stub_paragraphs);
    // 0xFFFF asks DOS for all available memory, so it is kept and not reduced.
    if (packedHeader.MaxParagraphs != 0xFFFF) {
      // The maximum falls by as much as the minimum did, so MinParagraphs has to be updated first.
      // A packed minimum of 100 and maximum of 300 with 61 stub paragraphs become 39 and 239.
      unpackedHeader.MaxParagraphs =
          Low16(std::int64_t{packedHeader.MaxParagraphs} -
                (std::int64_t{packedHeader.MinParagraphs} - unpackedHeader.MinParagraphs));
    }
  }
  const std::int64_t file_bytes = loadSize + std::int64_t{unpackedHeader.HeaderSize} * ParagraphBytes;
  // The page counts include the header. A header of 32 paragraphs and 1000 image bytes make 1512
  // bytes: 3 pages with 488 bytes in the last. A last page that is exactly full is stored as 0.
  unpackedHeader.LastPageSize = Low16(file_bytes & 0x1FF);
  unpackedHeader.NumPages = Low16((file_bytes + 511) >> 9);
  if (target.Seek(0) != 0) return Fail(TLzexeStatus::TooLarge);
  // The same field order as in DetectLZEXE, so both headers have one layout in the file.
  for (const auto field : ExeHeaderFileOrder) {
    if (!target.WriteWordLe(unpackedHeader.*field)) return Fail(TLzexeStatus::TooLarge);
  }
  return true;
}

// --- entry points -------------------------------------------------------------------------

void InitLzexeTables() {}

// Runs the steps in their required order: detect, relocation table, data, header. The result
// carries the counters reached so far even on failure, so a caller must look at the status before
// using them.
TLzexeResult UnpackLzexeWithStatus(const TStreamPtr& source, const TStreamPtr& target) {
  TLzexeResult result;
  // A null source ends as CannotOpen, before the target is touched.
  TStreamPtr input = source ? OpenStream(source, TOpenMode::Read) : nullptr;
  if (!input) {
    result.status = TLzexeStatus::CannotOpen;
    return result;
  }
  TLzexeSource reader(input);
  TLzexeUnpacker unpacker;
  // The exits after this point go through here, so the input gets closed and the result is filled
  // the same way each time.
  const auto finish = [&](TLzexeStatus status) {
    input->Close();
    result.status = status;
    result.version = unpacker.version;
    result.relocationCount = unpacker.relocationCount;
    result.loadSize = unpacker.loadSize;
    return result;
  };
  // Comes before the target is opened for writing, so a file that is not packed leaves the target
  // alone.
  if (!unpacker.DetectLZEXE(reader)) return finish(TLzexeStatus::NotPacked);
  TStreamPtr output = target ? OpenStream(target, TOpenMode::Write) : nullptr;
  if (!output) return finish(TLzexeStatus::CannotOpen);
  // Short-circuiting matters: the data is not decoded after a damaged table, as its place in the
  // target would be unknown.
  const bool unpacked = unpacker.BuildLZEXERelocations(reader, *output, unpacker.version) &&
                        unpacker.DecompressLZEXE(reader, *output);
  input->Close();
  // No header is written after a failed step, although the target may already hold part of the
  // table or image.
  const bool written = unpacked && unpacker.WriteLZEXEHeader(*output);
  output->Close();
  // A failing step has stored its own reason in `failure`, so a damaged table, damaged data and a
  // refused write remain distinguishable.
  return finish(written ? TLzexeStatus::Unpacked : unpacker.failure);
}

// Opens the path and leaves the work to the stream overload. The stream opened here is closed
// here, whatever the outcome.
TLzexeResult UnpackLzexeWithStatus(const std::string& source, const TStreamPtr& target) {
  const TStreamPtr input = OpenStream(source, TOpenMode::Read);
  if (!input) return TLzexeResult{.status = TLzexeStatus::CannotOpen};
  TLzexeResult result = UnpackLzexeWithStatus(input, target);
  input->Close();
  return result;
}

int UnpackLZEXE(const TStreamPtr& source, const TStreamPtr& target) {
  // Folds the status into 0 for success and 1 for any failure. Callers that need the reason use
  // UnpackLzexeWithStatus.
  return UnpackLzexeWithStatus(source, target).status == TLzexeStatus::Unpacked ? 0 : 1;
}

int UnpackLZEXE(const std::string& source, const TStreamPtr& target) {
  return UnpackLzexeWithStatus(source, target).status == TLzexeStatus::Unpacked ? 0 : 1;
}

// Returns 90, 91 or 100 for a packed file. The result 0 covers a file that cannot be opened as
// well as one that is not packed.
int DetectLZEXEFile(const std::string& source) {
  const TStreamPtr input = OpenStream(source, TOpenMode::Read);
  if (!input) return 0;
  TLzexeSource reader(input);
  TLzexeUnpacker unpacker;
  const bool packed = unpacker.DetectLZEXE(reader);
  input->Close();
  return packed ? unpacker.version : 0;
}

std::string LzexeVersionText(int version) {
  switch (version) {
    case 90: return "0.90";
    case 91: return "0.91";
    case 100: return "1.00";
    // Also the answer for 0, the version of a file that was not recognised.
    default: return "?";
  }
}

}  // namespace velkorn
