// SPDX-License-Identifier: GPL-3.0-or-later
#include <exception>
#include <vector>

#include "image/executable.h"
#include "platform/toolkit.h"
#include "stream/format.h"

// Writing an executable back (rebuilt header, signature block, normalised
// relocation table) and inserting paragraphs in front of its load image.

namespace velkorn {

namespace {

constexpr std::int32_t HeaderBytes = 28;
// No segment of the moved program may reach the video memory at A000.
constexpr std::int32_t SegmentLimit = 0xA000;
constexpr std::int64_t MaxPages = 0xFFFF;
constexpr std::int64_t MaxEntries = 0xFFFF;

std::string SignatureBlock() {
  return "\r\nHello hacker! This file was modified by " + ApplicationTitle() + "\r\n";
}

std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::int64_t at) {
  return static_cast<std::uint16_t>(bytes[static_cast<std::size_t>(at)] |
                                    (bytes[static_cast<std::size_t>(at) + 1] << 8));
}

}  // namespace

bool TExecutable::Write(const TStreamPtr& destination) {
  if (!destination) return false;
  const std::vector<std::int32_t> starts = Relocations.Members(imagesize);
  const std::string signature = NoMessage ? std::string() : SignatureBlock();

  // The whole layout is known before the first byte goes out, so the header
  // is written once, already complete, and nothing is written at all when
  // the result could not be described by an MZ header.
  const std::int64_t reloc_offset = HeaderBytes + static_cast<std::int64_t>(signature.size());
  const std::int64_t table_end = reloc_offset + 4 * static_cast<std::int64_t>(starts.size());
  // The header never shrinks: the image start stays where it was unless the
  // signature and the table no longer fit in front of it.
  const std::int64_t header_bytes =
      std::max((table_end + 15) / 16 * 16, std::int64_t{Header.GetImageStart()});
  const std::int64_t file_bytes = header_bytes + imagesize;
  if (static_cast<std::int64_t>(starts.size()) > MaxEntries) {
    AddNotice("ERROR: The executable cannot be written: it has " + std::to_string(starts.size()) +
              " relocations, more than the 65535 an MZ header can count.");
    return false;
  }
  if (reloc_offset > 0xFFFF || header_bytes / 16 > 0xFFFF || (file_bytes + 511) / 512 > MaxPages) {
    AddNotice("ERROR: The executable cannot be written: it is larger than an MZ header can describe.");
    return false;
  }

  Header.RelocOffset = static_cast<std::uint16_t>(reloc_offset);
  Header.NumRelocs = static_cast<std::uint16_t>(starts.size());
  Header.HeaderSize = static_cast<std::uint16_t>(header_bytes / 16);
  Header.LastPageSize = static_cast<std::uint16_t>(file_bytes & 511);
  Header.NumPages = static_cast<std::uint16_t>((file_bytes + 511) >> 9);

  std::vector<std::uint8_t> head;
  head.reserve(static_cast<std::size_t>(header_bytes - HeaderBytes));
  head.insert(head.end(), signature.begin(), signature.end());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::int32_t r = starts[i];
    for (const std::int32_t word : {r & 15, r >> 4}) {
      head.push_back(static_cast<std::uint8_t>(word & 0xFF));
      head.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
    }
    if (i + 1 < starts.size() && starts[i + 1] == r + 1) {
      AddNotice("illegal relocations at " + FormatHexDec(r) + " and " + FormatHexDec(r + 1));
    }
  }
  head.resize(static_cast<std::size_t>(header_bytes - HeaderBytes), 0);

  bool written = Header.WriteToStream(destination);
  written = destination->WriteBlock(head.data(), static_cast<std::int64_t>(head.size())) && written;
  written = destination->WriteBlock(data.data(), imagesize) && written;
  return written;
}

bool TExecutable::InsertParagraphs(std::uint16_t count) {
  if (std::int32_t{Header.InitialCS} + count >= SegmentLimit) {
    AddMessage("ERROR: Inserting paragraphs leads to bad initial code segment value", 1);
    return true;
  }
  if (std::int32_t{Header.InitialSS} + count >= SegmentLimit) {
    AddMessage("ERROR: Inserting paragraphs leads to bad initial stack segment value", 1);
    return true;
  }
  const std::int64_t shift = std::int64_t{count} * ParagraphBytes;
  const std::int64_t new_size = imagesize + shift;
  if (new_size > 0x7FFFFFFF) {
    AddMessage("ERROR: Inserting paragraphs makes the image too large", 1);
    return true;
  }

  std::vector<std::uint8_t> new_data;
  TSet new_modified;
  TSet new_relocations;
  try {
    new_data.assign(static_cast<std::size_t>(new_size), 0);
    new_modified.Init(static_cast<std::int32_t>(new_size));
    new_relocations.Init(static_cast<std::int32_t>(new_size));
  } catch (const std::exception&) {
    AddMessage("ERROR: Inserting paragraphs needs more memory than is available", 1);
    return true;
  }

  std::vector<std::string> warnings;
  for (std::int64_t i = 0; i < imagesize; ++i) {
    const auto old_offset = static_cast<std::int32_t>(i);
    const auto new_offset = static_cast<std::int32_t>(i + shift);
    new_data[static_cast<std::size_t>(new_offset)] = data[static_cast<std::size_t>(i)];
    if (Modified.Contains(old_offset)) new_modified.Add(new_offset);
    if (!Relocations.Contains(old_offset)) continue;
    new_relocations.Add(new_offset);
    if (i + 1 == imagesize) {
      // The word of a relocation on the last byte reaches past the image; its
      // high byte is not ours to read or change. The entry moves with the
      // image and the byte is copied as it is, with a warning, so the file
      // keeps its table and the user learns that this value was not moved.
      warnings.push_back("WARNING: relocation at offset " + FormatHexDec(old_offset) +
                         " reaches past the end of the image; its value was not adjusted");
      break;
    }
    const std::int32_t segment = WordAt(data, i) + count;
    if (segment >= SegmentLimit) {
      AddMessage("ERROR: Inserting paragraphs leads to bad relocation segment at offset " + std::to_string(i),
                 1);
      return true;
    }
    new_data[static_cast<std::size_t>(new_offset)] = static_cast<std::uint8_t>(segment & 0xFF);
    new_data[static_cast<std::size_t>(new_offset) + 1] = static_cast<std::uint8_t>((segment >> 8) & 0xFF);
    // The high byte belongs to this word; a relocation starting on it is dropped.
    ++i;
    if (Modified.Contains(old_offset + 1)) new_modified.Add(new_offset + 1);
  }

  data = std::move(new_data);
  Modified = std::move(new_modified);
  Relocations = std::move(new_relocations);
  imagesize = static_cast<std::int32_t>(new_size);
  Header.InitialSS = static_cast<std::uint16_t>(Header.InitialSS + count);
  Header.InitialCS = static_cast<std::uint16_t>(Header.InitialCS + count);
  for (const std::string& warning : warnings) AddMessage(warning, 0);
  return false;
}

}  // namespace velkorn
