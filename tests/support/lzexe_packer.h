// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A test-side LZEXE packer: from a load image and a relocation set it builds
// the packed MZ file of LZEXE 0.90, 0.91 or 1.00, so packed fixtures are made
// by the tests from small readable sources.
//
// File layout it produces:
//   0x00  MZ header (14 words) and "LZ09"/"LZ91", HeaderSize 2
//   0x20  compressed image, padded to a paragraph
//   S     stub segment: 8-word data block {IP, CS, SP, SS, paragraphs from the
//         compressed data to S, two memory words, 0}, the release's 232
//         signature bytes at S + stubIP, the packed relocation table at
//         S + 0x19D (0.90) or S + 0x158 (0.91, 1.00)
//
// Bad arguments (a relocation the release cannot express) throw
// std::invalid_argument.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "support/mz_writer.h"

namespace velkorn::test {

enum class TLzexeVersion { V090, V091, V100 };

// Version code the unpacker reports for each release.
int LzexeVersionCode(TLzexeVersion version);

// What the compressed data and relocation table contain.
struct TLzexePackStats {
  std::size_t literals = 0;
  std::array<std::size_t, 6> shortMatches = {};  // by length, 2..5
  std::array<std::size_t, 10> longMatches = {};  // length in the hi byte, 3..9
  std::set<int> extraByteLengths;                // lengths coded in a byte x (x = length - 1)
  std::size_t segmentMarks = 0;
  std::size_t relocationSegmentSteps = 0;  // 0.91: zero byte + word 0
  std::size_t relocationWordSpans = 0;     // 0.91: zero byte + word span
};

// Writes a token stream in the decoder's bit order: bits fill 16-bit words
// lowest first, and the next bit word is placed the moment a word is full,
// ahead of any data byte that follows.
class TLzexeTokenWriter {
 public:
  TLzexeTokenWriter();
  void Literal(std::uint8_t value);
  // length 2..5, back 1..256
  void ShortMatch(int length, int back);
  // length 3..256, back 1..8192; lengths above 9 always use the extra byte
  void LongMatch(int length, int back, bool extra_byte = false);
  void SegmentMark();
  void End();
  // Raw pieces, for building damaged streams.
  void Bit(int bit);
  void Byte(std::uint8_t value);
  std::vector<std::uint8_t> Finish();
  const TLzexePackStats& Stats() const { return stats; }

 private:
  std::vector<std::uint8_t> bytes;
  std::size_t wordAt = 0;
  std::uint16_t word = 0;
  int bitsUsed = 0;
  TLzexePackStats stats;
};

struct TLzexePackLayout {
  TLzexeVersion version = TLzexeVersion::V091;
  std::vector<std::uint8_t> image;
  std::vector<TRelocationEntry> relocations;  // any segment:offset form
  // Registers and memory of the unpacked program.
  std::uint16_t initialIP = 0;
  std::uint16_t initialCS = 0;
  std::uint16_t initialSS = 0;
  std::uint16_t initialSP = 0x100;
  std::uint16_t minParagraphs = 0x10;
  std::uint16_t maxParagraphs = 0xFFFF;
  std::uint16_t checksum = 0;
  std::uint16_t signature = 0x5A4D;
  // Packer choices.
  std::size_t segmentMarkInterval = 0x6000;  // output bytes between marks; 0 = none
  bool extraLengthByte = false;              // code every long match with the byte x
  int maxChain = 64;                         // match candidates tried per position
  std::uint16_t stubIP = 0x10;
  std::uint16_t stubWord5 = 0x20;  // memory words of the stub data block
  std::uint16_t stubWord6 = 0x1A0;
  // Replace the generated parts (damaged or hand-made inputs).
  std::optional<std::vector<std::uint8_t>> compressedData;
  std::optional<std::vector<std::uint8_t>> relocationTable;
};

struct TLzexePacked {
  std::vector<std::uint8_t> file;
  TLzexePackStats stats;
  std::size_t dataOffset = 0;                    // file offset of the compressed data
  std::size_t stubOffset = 0;                    // file offset of the stub segment
  std::size_t entryOffset = 0;                   // file offset of the signature bytes
  std::size_t relocationOffset = 0;              // file offset of the packed table
  std::vector<std::uint32_t> linearRelocations;  // sorted, without duplicates
};

TLzexePacked PackLzexe(const TLzexePackLayout& layout);

// The packed relocation table alone.
std::vector<std::uint8_t> PackRelocations(TLzexeVersion version, const std::vector<std::uint32_t>& linear,
                                          TLzexePackStats& stats);

// Greedy LZ coding of an image, with segment marks every interval bytes.
std::vector<std::uint8_t> CompressImage(const std::vector<std::uint8_t>& image,
                                        const TLzexePackLayout& layout, TLzexePackStats& stats);

}  // namespace velkorn::test
