// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The 28-byte MZ header, parsed one little-endian word at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream.h"

namespace velkorn {

inline constexpr std::uint16_t MzSignature = 0x5A4D;  // "MZ"
inline constexpr std::uint16_t ZmSignature = 0x4D5A;  // "ZM"
inline constexpr std::int32_t ParagraphBytes = 16;
inline constexpr std::int32_t PageBytes = 512;

class TExeHeader {
 public:
  // Null unless the first word is "MZ" or "ZM" and all 28 bytes can be read.
  static std::shared_ptr<TExeHeader> ReadFromFile(const TStreamPtr& source);
  bool WriteToStream(const TStreamPtr& stream) const;
  // The load image size: NumPages * 512 - HeaderSize * 16, less the unused
  // part of the last page.
  std::int32_t GetFullImageSize() const;
  std::int32_t GetImageStart() const;

  // Declared order; file order differs (InitialIP precedes InitialCS there).
  std::uint16_t ID = 0;
  std::uint16_t LastPageSize = 0;
  std::uint16_t NumPages = 0;
  std::uint16_t NumRelocs = 0;
  std::uint16_t HeaderSize = 0;
  std::uint16_t MinParagraphs = 0;
  std::uint16_t MaxParagraphs = 0;
  std::uint16_t InitialSS = 0;
  std::uint16_t InitialSP = 0;
  std::uint16_t Checksum = 0;
  std::uint16_t InitialCS = 0;
  std::uint16_t InitialIP = 0;
  std::uint16_t RelocOffset = 0;
  std::uint16_t OverlayNum = 0;
};

// The 14 header words in the order they stand in the file: the signature
// first, and InitialIP before InitialCS, unlike the declaration above.
inline constexpr std::array<std::uint16_t TExeHeader::*, 14> ExeHeaderFileOrder = {
    &TExeHeader::ID,          &TExeHeader::LastPageSize,  &TExeHeader::NumPages,      &TExeHeader::NumRelocs,
    &TExeHeader::HeaderSize,  &TExeHeader::MinParagraphs, &TExeHeader::MaxParagraphs, &TExeHeader::InitialSS,
    &TExeHeader::InitialSP,   &TExeHeader::Checksum,      &TExeHeader::InitialIP,     &TExeHeader::InitialCS,
    &TExeHeader::RelocOffset, &TExeHeader::OverlayNum,
};

}  // namespace velkorn
