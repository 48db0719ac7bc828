// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/load_executable.h"

#include <algorithm>

#include "image/lzexe.h"
#include "stream/memory_stream.h"

namespace velkorn {

std::shared_ptr<TExecutable> LoadExecutable(const std::string& path, bool* unpacked) {
  // A fresh buffer for every packed file, released right after: candidates
  // are loaded one after another only to read their size. A file with no
  // LZEXE stub needs none (zeroing a megabyte was most of its load).
  const auto buffer = DetectLZEXEFile(path) != 0 ? CreateMemoryStream(UnpackBufferBytes) : nullptr;
  std::shared_ptr<TExecutable> image;
  const bool from_buffer = buffer && UnpackLZEXE(path, buffer) == 0;
  if (from_buffer) {
    buffer->Seek(0);
    image = TExecutable::LoadFile(buffer);
  } else {
    image = TExecutable::LoadFile(path);
  }
  if (buffer) buffer->Close();
  // What followed the image in the packed file is lost as well: the
  // unpacked program in the buffer ends with its image.
  if (from_buffer && image) {
    const TStreamPtr packed_file = OpenStream(path, TOpenMode::Read);
    if (const auto packed = packed_file ? TExeHeader::ReadFromFile(packed_file) : nullptr) {
      image->OverlayOffset = std::int64_t{packed->GetImageStart()} + packed->GetFullImageSize();
      image->OverlayBytes = std::max<std::int64_t>(packed_file->Size() - image->OverlayOffset, 0);
    }
  }
  if (unpacked) *unpacked = from_buffer && image;
  return image;
}

std::shared_ptr<TExecutable> LoadExecutable(std::span<const std::uint8_t> file, int* lzexe_version) {
  if (lzexe_version) *lzexe_version = 0;
  const auto buffer = CreateMemoryStream(UnpackBufferBytes);
  const TLzexeResult unpacked =
      buffer ? UnpackLzexeWithStatus(OpenConstMemory(file.data(), file.size()), buffer) : TLzexeResult{};
  if (unpacked.status != TLzexeStatus::Unpacked)
    return TExecutable::LoadFile(OpenConstMemory(file.data(), file.size()));
  buffer->Seek(0);
  auto image = TExecutable::LoadFile(buffer);
  buffer->Close();
  if (image && lzexe_version) *lzexe_version = unpacked.version;
  return image;
}

}  // namespace velkorn
