// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/executable.h"

#include <algorithm>
#include <exception>

#include "stream/format.h"

// Loading an MZ file and keeping its relocation set consistent with byte
// patches. Writing and paragraph insertion are in executable_write.cpp.

namespace velkorn {

namespace {

constexpr const char* ExtraDataNotice =
    "WARNING: Found extra data at the end of the executable!\n\n"
    "The extra data will NOT be loaded, which could cause issues\n"
    "if the executable relies on that data being present.\n\n"
    "Note that extra data at the end of the executable often\n"
    "indicates that the executable is NOT a 16-bit DOS program.";

constexpr const char* PrecedingRelocation =
    " interferes with relocation at the preceeding offset.\n\tRemoving the relocation at the preceeding "
    "offset.";

}  // namespace

std::shared_ptr<TExecutable> TExecutable::LoadFile(const std::string& path) {
  return LoadImageFrom<TExecutable>(path);
}

std::shared_ptr<TExecutable> TExecutable::LoadFile(const TStreamPtr& stream) {
  return LoadImageFrom<TExecutable>(stream);
}

bool TExecutable::Init(std::int32_t size) {
  Relocations.data = {};
  if (!TBinary::Init(size)) return false;
  try {
    Relocations.Init(size);
  } catch (const std::exception&) {
    static_cast<void>(TBinary::Init(0));
    return false;
  }
  return true;
}

bool TExecutable::LoadFromFile(const TStreamPtr& stream) {
  if (!stream || stream->Seek(0) != 0) return false;
  const auto header = TExeHeader::ReadFromFile(stream);
  if (!header) return false;
  Header = *header;
  // More header paragraphs than pages would give a negative image: not a
  // usable executable. An empty image is refused as well.
  const std::int32_t image_bytes = Header.GetFullImageSize();
  if (image_bytes <= 0) return false;
  // A file too short for the image its header declares is refused before
  // the image is made: the header can claim 32 MB for a file of a few bytes.
  const std::int64_t image_start = Header.GetImageStart();
  if (stream->Size() - image_start < image_bytes || !Init(image_bytes)) return false;

  // Without entries the table position is never used; some linkers leave
  // any value there.
  if (Header.NumRelocs > 0 && stream->Seek(Header.RelocOffset) != Header.RelocOffset) return false;
  for (int entry = 0; entry < Header.NumRelocs; ++entry) {
    std::uint16_t offset = 0;
    std::uint16_t segment = 0;
    if (!stream->ReadWordLe(offset) || !stream->ReadWordLe(segment)) return false;
    // Linear offsets: 0001:0002 and 0000:0012 are the same byte. Beyond 1 MB
    // the sum does not wrap; the set simply drops what it cannot hold.
    Relocations.Add(std::int32_t{segment} * ParagraphBytes + std::int32_t{offset});
  }

  if (stream->Seek(image_start) != image_start || !stream->ReadBlock(data.data(), imagesize)) return false;
  OverlayOffset = stream->Pos();
  OverlayBytes = std::max<std::int64_t>(stream->Size() - OverlayOffset, 0);
  if (OverlayBytes > 0) AddNotice(ExtraDataNotice);
  return true;
}

void TExecutable::HandleRelocate(std::int32_t offset) {
  Relocations.Add(offset);
  if (offset > 0 && Relocations.Contains(offset - 1)) {
    AddMessage("WARNING: adding a relocation for offset " + FormatHexDec(offset) + PrecedingRelocation, 0);
    Relocations.Remove(offset - 1);
  }
}

void TExecutable::BytePatched(std::int32_t offset, std::uint8_t value) {
  // Overwriting either byte of a relocated word ends that relocation: the
  // first byte silently, the second with a warning.
  Relocations.Remove(offset);
  if (offset > 0 && Relocations.Contains(offset - 1)) {
    AddMessage("WARNING: patching offset " + FormatHexDec(offset) + " to value " + FormatByte(value) +
                   PrecedingRelocation,
               0);
    Relocations.Remove(offset - 1);
  }
}

}  // namespace velkorn
