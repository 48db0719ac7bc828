// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/lzexe_packer.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

namespace velkorn::test {

namespace {

// The first 232 bytes of each release's decompressor, as hex text; kept
// apart from the unpacker's own tables so a slip in either one shows.
constexpr const char* SignatureHex[3] = {
    // 0.90
    "06 0E 1F 8B 0E 0C 00 8B F1 4E 89 F7 8C DB 03 1E 0A 00 8E C3 B4 00 31 ED "
    "FD AC 01 C5 AA E2 FA 8B 16 0E 00 8A C2 29 C5 8A C6 29 C5 39 D5 74 0C BA "
    "91 01 B4 09 CD 21 B8 FF 4C CD 21 53 B8 53 00 50 CB 2E 8B 2E 08 00 8C DA "
    "89 E8 3D 00 10 76 03 B8 00 10 29 C5 29 C2 29 C3 8E DA 8E C3 B1 03 D3 E0 "
    "89 C1 D1 E0 48 48 8B F0 8B F8 F3 A5 09 ED 75 D8 FC 8E C2 8E DB 31 F6 31 "
    "FF BA 10 00 AD 89 C5 D1 ED 4A 75 05 AD 89 C5 B2 10 73 03 A4 EB F1 31 C9 "
    "D1 ED 4A 75 05 AD 89 C5 B2 10 72 22 D1 ED 4A 75 05 AD 89 C5 B2 10 D1 D1 "
    "D1 ED 4A 75 05 AD 89 C5 B2 10 D1 D1 41 41 AC B7 FF 8A D8 E9 13 00 AD 8B "
    "D8 B1 03 D2 EF 80 CF E0 80 E4 07 74 0C 88 E1 41 41 26 8A 01 AA E2 FA EB "
    "A6 AC 08 C0 74 40 3C 01 74 05 88 C1 41 EB EA 89",
    // 0.91
    "06 0E 1F 8B 0E 0C 00 8B F1 4E 89 F7 8C DB 03 1E 0A 00 8E C3 FD F3 A4 53 "
    "B8 2B 00 50 CB 2E 8B 2E 08 00 8C DA 89 E8 3D 00 10 76 03 B8 00 10 29 C5 "
    "29 C2 29 C3 8E DA 8E C3 B1 03 D3 E0 89 C1 D1 E0 48 48 8B F0 8B F8 F3 A5 "
    "09 ED 75 D8 FC 8E C2 8E DB 31 F6 31 FF BA 10 00 AD 89 C5 D1 ED 4A 75 05 "
    "AD 89 C5 B2 10 73 03 A4 EB F1 31 C9 D1 ED 4A 75 05 AD 89 C5 B2 10 72 22 "
    "D1 ED 4A 75 05 AD 89 C5 B2 10 D1 D1 D1 ED 4A 75 05 AD 89 C5 B2 10 D1 D1 "
    "41 41 AC B7 FF 8A D8 E9 13 00 AD 8B D8 B1 03 D2 EF 80 CF E0 80 E4 07 74 "
    "0C 88 E1 41 41 26 8A 01 AA E2 FA EB A6 AC 08 C0 74 34 3C 01 74 05 88 C1 "
    "41 EB EA 89 FB 83 E7 0F 81 C7 00 20 B1 04 D3 EB 8C C0 01 D8 2D 00 02 8E "
    "C0 89 F3 83 E6 0F D3 EB 8C D8 01 D8 8E D8 E9 72",
    // 1.00
    "50 06 0E 1F 8B 0E 0C 00 8B F1 4E 89 F7 8C DB 03 1E 0A 00 8E C3 FD F3 A4 "
    "53 B8 2C 00 50 CB 2E 8B 2E 08 00 8C DA 89 E8 3D 00 10 76 03 B8 00 10 29 "
    "C5 29 C2 29 C3 8E DA 8E C3 B1 03 D3 E0 89 C1 48 D1 E0 8B F0 8B F8 F3 A5 "
    "09 ED 75 D9 FC 8E C2 8E DB 31 F6 31 FF BA 10 00 AD 89 C5 D1 ED 4A 75 05 "
    "AD 89 C5 B2 10 73 03 A4 EB F1 31 C9 D1 ED 4A 75 05 AD 89 C5 B2 10 72 22 "
    "D1 ED 4A 75 05 AD 89 C5 B2 10 D1 D1 D1 ED 4A 75 05 AD 89 C5 B2 10 D1 D1 "
    "41 41 AC B7 FF 8A D8 E9 13 00 AD 8B D8 B1 03 D2 EF 80 CF E0 80 E4 07 74 "
    "0C 88 E1 41 41 26 8A 01 AA E2 FA EB A6 AC 08 C0 74 34 3C 01 74 05 88 C1 "
    "41 EB EA 89 FB 83 E7 0F 81 C7 00 20 B1 04 D3 EB 8C C0 01 D8 2D 00 02 8E "
    "C0 89 F3 83 E6 0F D3 EB 8C D8 01 D8 8E D8 E9 72",
};

// A long match stores the low 13 bits of 0x10000 - back, which tell 8192 distances apart.
constexpr std::size_t MaxBack = 8192;
// The extra length byte holds length - 1, so 256 is stored as 255, the largest value it can take.
constexpr int MaxLength = 256;

// White space may stand between pairs but not inside one: two characters are taken together as
// soon as a non-space is met.
std::vector<std::uint8_t> ParseHex(const char* text) {
  std::vector<std::uint8_t> bytes;
  const std::string s(text);
  for (std::size_t i = 0; i < s.size();) {
    if (std::isspace(static_cast<unsigned char>(s[i]))) {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

// The index serves both SignatureHex and the code table below, so their entries must stay in this
// order.
int VersionIndex(TLzexeVersion version) {
  switch (version) {
    case TLzexeVersion::V090: return 0;
    case TLzexeVersion::V091: return 1;
    case TLzexeVersion::V100: return 2;
  }
  // A value outside the enum falls back to 0.91, which keeps the index inside the three-element
  // tables.
  return 1;
}

// Stores the low byte first. Writing past the end grows the vector and fills the gap with zeros,
// which AppendWord relies on.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void AppendWord(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
  PutWord(bytes, bytes.size(), value);
}

}  // namespace

int LzexeVersionCode(TLzexeVersion version) {
  static constexpr int Codes[3] = {90, 91, 100};
  return Codes[VersionIndex(version)];
}

// --- token writer ----------------------------------------------------------------------

TLzexeTokenWriter::TLzexeTokenWriter() : bytes(2, 0) {}

// The slot for the current bit word is already in the stream at wordAt, and the full word is
// patched into it. Example: when a literal's flag is the 16th bit, its word is stored, two bytes
// are reserved for the next word, and only then does the literal's byte follow.
void TLzexeTokenWriter::Bit(int bit) {
  if (bit) word = static_cast<std::uint16_t>(word | (1u << bitsUsed));
  if (++bitsUsed == 16) {
    PutWord(bytes, wordAt, word);
    wordAt = bytes.size();
    bytes.resize(bytes.size() + 2, 0);
    word = 0;
    bitsUsed = 0;
  }
}

void TLzexeTokenWriter::Byte(std::uint8_t value) { bytes.push_back(value); }

void TLzexeTokenWriter::Literal(std::uint8_t value) {
  Bit(1);
  Byte(value);
  ++stats.literals;
}

// Two 0 bits select this form, then length - 2 follows with its high bit first. Length 4, back 3
// gives the bits 0 0 1 0 and the byte 0xFD; back 256 gives the byte 0.
void TLzexeTokenWriter::ShortMatch(int length, int back) {
  if (length < 2 || length > 5 || back < 1 || back > 256) throw std::invalid_argument("short match");
  Bit(0);
  Bit(0);
  Bit(((length - 2) >> 1) & 1);
  Bit((length - 2) & 1);
  Byte(static_cast<std::uint8_t>(0x100 - back));
  ++stats.shortMatches[static_cast<std::size_t>(length)];
}

// The bits 0 1 select this form. Length 5, back 300 has the displacement 0xFED4: the first byte is
// 0xD4, the second is 0xF0 for the upper displacement bits plus 3 for the length, 0xF3.
void TLzexeTokenWriter::LongMatch(int length, int back, bool extra_byte) {
  if (length < 3 || length > MaxLength || back < 1 || back > static_cast<int>(MaxBack)) {
    throw std::invalid_argument("long match");
  }
  const unsigned displacement = 0x10000u - static_cast<unsigned>(back);
  // Three bits hold length - 2, which is 1 to 7 for lengths 3 to 9. Zero there announces the extra
  // byte.
  const bool use_extra = extra_byte || length > 9;
  Bit(0);
  Bit(1);
  Byte(static_cast<std::uint8_t>(displacement & 0xFF));
  // Moves displacement bits 8 to 12 into bits 3 to 7, leaving the low three free for the length.
  const unsigned hi = (displacement >> 5) & 0xF8u;
  if (use_extra) {
    Byte(static_cast<std::uint8_t>(hi));
    Byte(static_cast<std::uint8_t>(length - 1));
    stats.extraByteLengths.insert(length);
  } else {
    Byte(static_cast<std::uint8_t>(hi | static_cast<unsigned>(length - 2)));
    ++stats.longMatches[static_cast<std::size_t>(length)];
  }
}

// Has the shape of a long match with an extra byte. Real lengths start at 3 and so store at least
// 2 there, which leaves 1 for this mark and 0 for End.
void TLzexeTokenWriter::SegmentMark() {
  Bit(0);
  Bit(1);
  Byte(0xFF);
  Byte(0xF0);
  Byte(1);
  ++stats.segmentMarks;
}

void TLzexeTokenWriter::End() {
  Bit(0);
  Bit(1);
  Byte(0xFF);
  Byte(0xF0);
  Byte(0);
}

// Stores the unfinished bit word in its reserved slot, its unused high bits zero. Without this the
// last flags, those of End among them, would be missing from the stream.
std::vector<std::uint8_t> TLzexeTokenWriter::Finish() {
  PutWord(bytes, wordAt, word);
  return bytes;
}

// --- image compression -----------------------------------------------------------------------

std::vector<std::uint8_t> CompressImage(const std::vector<std::uint8_t>& image,
                                        const TLzexePackLayout& layout, TLzexePackStats& stats) {
  // At each position the chain of earlier places with the same byte pair is searched, the longest
  // match or a literal is written, and the positions it covers join the chains.
  TLzexeTokenWriter writer;
  const std::size_t size = image.size();
  // Reads two bytes, so callers must make sure that at + 1 is inside the image.
  const auto key = [&](std::size_t at) { return (image[at] << 8) | image[at + 1]; };
  // The last position of every byte pair, kept from call to call: filling
  // the whole table for each call took most of the time of packing a small
  // image (a fuzz target packs one per input). A call puts back what it set.
  static std::vector<std::int64_t> head(0x10000, -1);
  // The destructor also runs when the writer throws, so the next call still finds every entry at
  // -1. Since the table is shared, calls must not overlap on several threads.
  struct TClearHead {
    const std::vector<std::uint8_t>& pairs;
    const decltype(key)& key_of;
    ~TClearHead() {
      for (std::size_t at = 0; at + 1 < pairs.size(); ++at) head[static_cast<std::size_t>(key_of(at))] = -1;
    }
  } const clear_head{image, key};
  // Links each position to the nearest earlier one with the same pair; -1 ends the chain.
  std::vector<std::int64_t> previous(size, -1);
  const auto insert = [&](std::size_t at) {
    // The last byte starts no pair.
    if (at + 1 >= size) return;
    previous[at] = head[static_cast<std::size_t>(key(at))];
    head[static_cast<std::size_t>(key(at))] = static_cast<std::int64_t>(at);
  };
  std::size_t next_mark = layout.segmentMarkInterval;
  std::size_t at = 0;
  while (at < size) {
    // A mark can only stand between tokens, so it comes at the first token start at or past the
    // due position. With interval 0x6000 and a match ending at 0x6005 it is written there, and the
    // next is still due at 0xC000.
    if (layout.segmentMarkInterval != 0 && at >= next_mark) {
      writer.SegmentMark();
      next_mark += layout.segmentMarkInterval;
    }
    int best_length = 0;
    std::size_t best_back = 0;
    if (at + 1 < size) {
      const std::size_t limit = std::min<std::size_t>(MaxLength, size - at);
      std::int64_t candidate = head[static_cast<std::size_t>(key(at))];
      // Candidates run from the nearest to the farthest, so the first one out of reach ends the
      // search.
      for (int tries = 0; candidate >= 0 && tries < layout.maxChain; ++tries) {
        const std::size_t back = at - static_cast<std::size_t>(candidate);
        if (back > MaxBack) break;
        std::size_t length = 0;
        // The source may run into the bytes being coded, which is how runs are packed: six equal
        // bytes become one literal and a match of length 5, back 1.
        while (length < limit && image[static_cast<std::size_t>(candidate) + length] == image[at + length])
          ++length;
        // Only a strictly longer match replaces the best, so among equal lengths the nearest wins,
        // which is the likeliest to fit the short form.
        if (static_cast<int>(length) > best_length) {
          best_length = static_cast<int>(length);
          best_back = back;
          if (length == limit) break;
        }
        candidate = previous[static_cast<std::size_t>(candidate)];
      }
    }
    int used = 1;
    // The short form costs 4 bits and a byte, against 2 bits and at least two bytes for the long
    // one, so it goes first. With extraLengthByte set, lengths from 3 up take the long form, while
    // length 2 still reaches the short form further down. A pair farther back than 256 fits
    // neither and goes out as a literal.
    if (best_length >= 2 && best_length <= 5 && best_back <= 256 && !layout.extraLengthByte) {
      writer.ShortMatch(best_length, static_cast<int>(best_back));
      used = best_length;
    } else if (best_length >= 3) {
      writer.LongMatch(best_length, static_cast<int>(best_back), layout.extraLengthByte);
      used = best_length;
    } else if (best_length == 2 && best_back <= 256) {
      writer.ShortMatch(2, static_cast<int>(best_back));
      used = 2;
    } else {
      writer.Literal(image[at]);
    }
    // Positions inside a match are entered too, so later matches can start there. Entering them
    // after the search keeps a position from finding itself.
    for (int i = 0; i < used; ++i) insert(at + static_cast<std::size_t>(i));
    at += static_cast<std::size_t>(used);
  }
  writer.End();
  const TLzexePackStats& made = writer.Stats();
  // Counts are added to the caller's, so one stats object can gather several images.
  stats.literals += made.literals;
  for (std::size_t i = 0; i < made.shortMatches.size(); ++i) stats.shortMatches[i] += made.shortMatches[i];
  for (std::size_t i = 0; i < made.longMatches.size(); ++i) stats.longMatches[i] += made.longMatches[i];
  stats.extraByteLengths.insert(made.extraByteLengths.begin(), made.extraByteLengths.end());
  stats.segmentMarks += made.segmentMarks;
  return writer.Finish();
}

// --- relocation table --------------------------------------------------------------------------

std::vector<std::uint8_t> PackRelocations(TLzexeVersion version, const std::vector<std::uint32_t>& linear,
                                          TLzexePackStats& stats) {
  std::vector<std::uint8_t> table;
  if (version == TLzexeVersion::V090) {
    // Sixteen groups of offsets, one per 64 KB.
    std::array<std::vector<std::uint16_t>, 16> groups;
    for (const std::uint32_t address : linear) {
      if (address > 0xFFFFF) throw std::invalid_argument("0.90 relocation beyond 1 MB");
      // Address 0x12345 goes to group 1 as offset 0x2345.
      groups[address >> 16].push_back(static_cast<std::uint16_t>(address & 0xFFFF));
    }
    for (const auto& group : groups) {
      if (group.size() > 0xFFFF) throw std::invalid_argument("0.90 relocation group too large");
      // An empty group still writes its zero count, so a table without relocations is 32 bytes
      // long.
      AppendWord(table, static_cast<std::uint16_t>(group.size()));
      for (const std::uint16_t offset : group) AppendWord(table, offset);
    }
    return table;
  }
  // Spans between successive relocated words; the decoder keeps its offset
  // below 16, so a span of up to 0xFFF0 always fits its 16-bit sum.
  std::uint64_t position = 0;
  // Addresses must ascend without repeats, as the set in PackLzexe delivers them: the difference
  // is unsigned, and a zero byte introduces the longer forms.
  for (const std::uint32_t address : linear) {
    // Every span is at least 1, so offset 0 cannot be named.
    if (address == 0) throw std::invalid_argument("0.91 relocation at offset 0");
    std::uint64_t span = address - position;
    // A gap of 0x12000 takes one step of 0xFFF0, written as three zero bytes, and leaves 0x2010,
    // written as 00 10 20.
    while (span > 0xFFF0) {
      table.push_back(0);
      AppendWord(table, 0);
      ++stats.relocationSegmentSteps;
      span -= 0xFFF0;
      position += 0xFFF0;
    }
    if (span <= 0xFF) {
      table.push_back(static_cast<std::uint8_t>(span));
    } else {
      table.push_back(0);
      AppendWord(table, static_cast<std::uint16_t>(span));
      ++stats.relocationWordSpans;
    }
    position = address;
  }
  // Zero byte and word 1 end the table. Word spans start at 0x100, so none can be taken for this
  // end or for a step.
  table.push_back(0);
  AppendWord(table, 1);
  return table;
}

// --- whole file ---------------------------------------------------------------------------------

TLzexePacked PackLzexe(const TLzexePackLayout& layout) {
  TLzexePacked packed;
  // The set sorts the addresses and merges different spellings of one: 0010:0000 and 0000:0100 are
  // both 0x100.
  std::set<std::uint32_t> addresses;
  for (const TRelocationEntry& entry : layout.relocations) {
    addresses.insert(std::uint32_t{entry.segment} * 16 + entry.offset);
  }
  packed.linearRelocations.assign(addresses.begin(), addresses.end());

  // Data or a table supplied by the layout bypasses its generator, so the matching counts in stats
  // stay zero.
  std::vector<std::uint8_t> data =
      layout.compressedData ? *layout.compressedData : CompressImage(layout.image, layout, packed.stats);
  const std::vector<std::uint8_t> table =
      layout.relocationTable ? *layout.relocationTable
                             : PackRelocations(layout.version, packed.linearRelocations, packed.stats);
  const std::vector<std::uint8_t> signature = ParseHex(SignatureHex[VersionIndex(layout.version)]);

  constexpr std::size_t HeaderBytes = 0x20;
  // The stub is addressed by a segment and must start on a paragraph: 33 bytes of data grow to 48.
  // This has to precede the offsets computed from the size.
  data.resize((data.size() + 15) / 16 * 16, 0);
  packed.dataOffset = HeaderBytes;
  packed.stubOffset = HeaderBytes + data.size();
  packed.entryOffset = packed.stubOffset + layout.stubIP;
  const std::size_t table_at =
      layout.version == TLzexeVersion::V090 ? std::size_t{0x19D} : std::size_t{0x158};
  // Seven words of the data block must survive. At stubIP 14 the signature covers just the eighth,
  // which is zero.
  if (layout.stubIP < 14) throw std::invalid_argument("stub IP inside the data block");
  // Also keeps the signature copy below inside the stub vector. For 0.91 the 232 bytes allow a
  // stubIP up to 0x70.
  if (layout.stubIP + signature.size() > table_at) throw std::invalid_argument("stub IP overlaps the table");
  packed.relocationOffset = packed.stubOffset + table_at;

  std::vector<std::uint8_t>& file = packed.file;
  file.assign(HeaderBytes, 0);
  file.insert(file.end(), data.begin(), data.end());
  // Stub segment: data block, signature, relocation table.
  const std::uint16_t data_paragraphs = static_cast<std::uint16_t>(data.size() / 16);
  // Sized to end exactly where the table belongs, so appending the table puts it at the right
  // offset.
  std::vector<std::uint8_t> stub(table_at, 0);
  const std::uint16_t block[8] = {layout.initialIP, layout.initialCS, layout.initialSP, layout.initialSS,
                                  data_paragraphs,  layout.stubWord5, layout.stubWord6, 0};
  for (std::size_t i = 0; i < 8; ++i) PutWord(stub, 2 * i, block[i]);
  std::copy(signature.begin(), signature.end(), stub.begin() + layout.stubIP);
  file.insert(file.end(), stub.begin(), stub.end());
  file.insert(file.end(), table.begin(), table.end());

  // Memory words: the unpacker takes the stub's own needs back off.
  const unsigned stub_paragraphs = layout.stubWord5 + ((layout.stubWord6 + 15u) >> 4) + 9u;
  std::uint16_t min_paragraphs = layout.minParagraphs;
  std::uint16_t max_paragraphs = layout.maxParagraphs;
  // A maximum of 0 leaves both values alone; 0xFFFF stays as it is while the minimum still rises.
  if (layout.maxParagraphs != 0) {
    min_paragraphs = static_cast<std::uint16_t>(layout.minParagraphs + stub_paragraphs);
    if (layout.maxParagraphs != 0xFFFF) {
      max_paragraphs = static_cast<std::uint16_t>(layout.maxParagraphs + stub_paragraphs);
      // A sum landing on 0 or 0xFFFF would be mistaken for one of the two special values.
      if (max_paragraphs == 0 || max_paragraphs == 0xFFFF) throw std::invalid_argument("max paragraphs");
    }
  }
  const std::size_t length = file.size();
  // Segments count from the end of the header, where the compressed data starts, so its paragraph
  // count is the stub's segment.
  const std::uint16_t stub_segment = static_cast<std::uint16_t>(data_paragraphs);
  PutWord(file, 0x00, layout.signature);
  PutWord(file, 0x02, static_cast<std::uint16_t>(length % 512));
  PutWord(file, 0x04, static_cast<std::uint16_t>((length + 511) / 512));
  // The header lists no relocations; they travel in the packed table.
  PutWord(file, 0x06, 0);
  PutWord(file, 0x08, HeaderBytes / 16);
  PutWord(file, 0x0A, min_paragraphs);
  PutWord(file, 0x0C, max_paragraphs);
  PutWord(file, 0x0E, static_cast<std::uint16_t>(stub_segment + 0x40));
  PutWord(file, 0x10, 0x80);
  PutWord(file, 0x12, layout.checksum);
  PutWord(file, 0x14, layout.stubIP);
  PutWord(file, 0x16, stub_segment);
  PutWord(file, 0x18, 0x1C);
  PutWord(file, 0x1A, 0);
  // 0.91 and 1.00 share a mark, so only the signature bytes tell them apart. It fills the last
  // four bytes of the header.
  const char* mark = layout.version == TLzexeVersion::V090 ? "LZ09" : "LZ91";
  std::copy(mark, mark + 4, file.begin() + 0x1C);
  return packed;
}

}  // namespace velkorn::test
