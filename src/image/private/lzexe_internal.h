// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The steps of one LZEXE unpack, for the unpacker itself and its tests.
//
// Layout of a packed file, as the steps read it:
//   header        32 bytes: the 14 MZ words, then two words that are not used
//   compressed    LZ-coded load image, starting stubData[4] paragraphs before
//                 the stub segment
//   stub segment  at (HeaderSize + InitialCS) * 16: an 8-word data block, the
//                 decompressor code at InitialIP, and the packed relocation
//                 table at +0x19D (0.90) or +0x158 (0.91 and 1.00)
//
// Every step returns false when the input is damaged or the output does not
// fit; `failure` then says which.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "image/exe_header.h"
#include "image/lzexe.h"
#include "platform/stream.h"

namespace velkorn {

inline constexpr std::size_t LzexeSignatureBytes = 232;
// Stub signatures of LZEXE 0.90, 0.91 and 1.00, compared with the bytes at
// the entry point, and the version code each one gives.
extern const std::array<std::array<std::uint8_t, LzexeSignatureBytes>, 3> LzexeSignatures;
inline constexpr int LzexeVersionCodes[3] = {90, 91, 100};

inline constexpr std::int64_t LzexeRelocations090Offset = 0x19D;  // from the stub segment
inline constexpr std::int64_t LzexeRelocations091Offset = 0x158;

// The decoder window: output collects here and leaves in blocks once more
// than FlushThreshold bytes are held, so after a flush more history remains
// than the longest displacement (8192 bytes) reaches back.
inline constexpr std::size_t LzexeWindowBytes = 0x4500;
inline constexpr std::size_t LzexeFlushThreshold = 0x4000;
inline constexpr std::size_t LzexeFlushBytes = 0x2000;

struct TLzexeSpan {
  const std::uint8_t* next = nullptr;
  const std::uint8_t* end = nullptr;
};

// Reads a stream through a block buffer, so the decoder's byte and word reads
// cost no virtual call. Pos, Size and AtEnd describe the stream as if it were
// read one byte at a time.
class TLzexeSource {
 public:
  explicit TLzexeSource(TStreamPtr source);

  // True when the stream is now exactly at position.
  [[nodiscard]] bool Seek(std::int64_t position);
  std::int64_t Pos() const { return bufferStart + (next - buffer.get()); }
  std::int64_t Size() const { return streamSize; }
  bool AtEnd() const { return Pos() >= streamSize; }
  std::int64_t Remaining() const { return streamSize - Pos(); }

  [[nodiscard]] bool ReadByte(std::uint8_t& value) {
    if (next == end && !Refill()) return false;
    value = *next++;
    return true;
  }
  [[nodiscard]] bool ReadWord(std::uint16_t& value) {
    if (end - next >= 2) {
      value = static_cast<std::uint16_t>(next[0] | (next[1] << 8));
      next += 2;
      return true;
    }
    return ReadWordSlow(value);
  }

  // The unread part of the buffer, for a reader that takes over.
  TLzexeSpan Span() const { return {next, end}; }
  // Gives the position back: everything before consumed was read.
  void Settle(const std::uint8_t* consumed) { next = consumed; }
  // Settles, then refills when the buffer is used up; an empty span at the end.
  TLzexeSpan Advance(const std::uint8_t* consumed);

 private:
  // As large as the file stream's own buffer, so it reads straight into
  // ours. Not cleared when made: only what was read is ever looked at.
  static constexpr std::int64_t BufferBytes = 64 * 1024;
  static constexpr std::int64_t MinBufferBytes = 4096;
  bool Refill();
  bool ReadWordSlow(std::uint16_t& value);

  TStreamPtr stream;
  std::int64_t bufferBytes = 0;
  std::unique_ptr<std::uint8_t[]> buffer;
  const std::uint8_t* next = nullptr;
  const std::uint8_t* end = nullptr;
  std::int64_t bufferStart = 0;  // stream position of buffer[0]
  std::int64_t streamSize = 0;
};

// Single bits, lowest first, from 16-bit little-endian words of the source,
// and the data bytes between them. The next word is read as soon as the
// sixteenth bit of a word is taken, before the decoder reads anything else:
// the packer interleaves bit words and data bytes in exactly that order.
//
// While it reads, the bit reader holds the source's read position in next
// and end, so a decoder that keeps it in a local keeps all of it in
// registers; Release hands the position back to the source.
class TBitstream {
 public:
  // 0 or 1; -1 when the input ended before this bit. Running out of input
  // while fetching the next word is not yet an error: data may end right
  // after its last bit.
  int GetBit() {
    if (count == 0) return -1;
    const int bit = buf & 1;
    if (--count == 0) {
      std::uint16_t word = 0;
      if (ReadWord(word)) {
        buf = word;
        count = 16;
      }
    } else {
      buf = static_cast<std::uint16_t>(buf >> 1);
    }
    return bit;
  }
  // A data byte: the next byte of the stream after the bit words taken.
  [[nodiscard]] bool ReadByte(std::uint8_t& value) {
    if (next == end && !Refill()) return false;
    value = *next++;
    return true;
  }
  [[nodiscard]] bool ReadWord(std::uint16_t& value) {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    if (!ReadByte(low) || !ReadByte(high)) return false;
    value = static_cast<std::uint16_t>(low | (high << 8));
    return true;
  }
  void Release() { fp->Settle(next); }

  // A run of literal tokens at once: while the next bits are 1 and none of
  // them is the last of its word (that one fetches the next word), each
  // takes one data byte. Copies the bytes to out, which must have 16 bytes of
  // room, and returns how many; 0 leaves the bits to GetBit.
  std::size_t TakeLiterals(std::uint8_t* out) {
    if (count < 2 || (buf & 1) == 0 || end - next < 16) return 0;
    const std::size_t run = std::min<std::size_t>(static_cast<std::size_t>(std::countr_one(buf)), count - 1u);
    std::memcpy(out, next, 16);
    next += run;
    buf = static_cast<std::uint16_t>(buf >> run);
    count = static_cast<std::uint8_t>(count - run);
    return run;
  }

  TLzexeSource* fp = nullptr;
  std::uint16_t buf = 0;
  std::uint8_t count = 0;  // bits left in buf
  const std::uint8_t* next = nullptr;
  const std::uint8_t* end = nullptr;

 private:
  bool Refill() {
    const TLzexeSpan span = fp->Advance(next);
    next = span.next;
    end = span.end;
    return next != end;
  }
};

// Takes over the source's read position and reads the first word now.
TBitstream CreateBitstream(TLzexeSource& source);

// The working state of one unpack call.
class TLzexeUnpacker {
 public:
  // Sets packedHeader, unpackedHeader and version; false when not packed.
  bool DetectLZEXE(TLzexeSource& source);
  // Writes the relocation table from offset 28 and pads to 512 bytes.
  bool BuildLZEXERelocations(TLzexeSource& source, TStream& target, int version_code);
  bool ReadRelocations090(TLzexeSource& source, TStream& target, std::int64_t stub_offset);
  bool ReadRelocations091(TLzexeSource& source, TStream& target, std::int64_t stub_offset);
  // Writes the load image from unpacked HeaderSize * 16 and sets loadSize.
  bool DecompressLZEXE(TLzexeSource& source, TStream& target);
  // Completes the header and writes it at 0.
  bool WriteLZEXEHeader(TStream& target);

  std::int64_t StubSegmentOffset() const;

  TExeHeader packedHeader;
  std::array<std::uint16_t, 2> packedExtra = {};  // header words 14 and 15
  TExeHeader unpackedHeader;
  std::array<std::uint16_t, 8> stubData = {};
  int version = 0;
  std::int64_t relocationCount = 0;
  std::int64_t loadSize = 0;
  TLzexeStatus failure = TLzexeStatus::NotPacked;

 private:
  bool Fail(TLzexeStatus status) {
    failure = status;
    return false;
  }
  bool WriteEntry(TStream& target, std::uint16_t offset, std::uint16_t segment);
};

}  // namespace velkorn
