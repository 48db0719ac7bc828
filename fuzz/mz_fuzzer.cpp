// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as an MZ file. What loads is patched, has
// paragraphs inserted, is written back and must load again with the same
// image and relocation set.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/executable.h"
#include "stream/memory_stream.h"

namespace {

std::shared_ptr<velkorn::TMemoryStream> StreamOf(const std::uint8_t* data, std::size_t size) {
  auto stream = velkorn::CreateMemoryStream(static_cast<std::int32_t>(size));
  if (!stream) return nullptr;
  stream->Write(data, static_cast<std::int64_t>(size));
  stream->Seek(0);
  return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const auto image = velkorn::TExecutable::LoadFile(StreamOf(data, size));
  if (!image) return 0;
  image->PatchWord(image->imagesize - 1, 0x1234, true);
  image->PatchLong(0, 0x00010002, true);
  static_cast<void>(image->InsertParagraphs(static_cast<std::uint16_t>(1 + data[0] % 4)));
  while (image->HasMessage()) image->GetMessage();

  const auto out = velkorn::CreateMemoryStream(image->imagesize + (1 << 19));
  if (!out || !image->Write(out)) return 0;
  out->Seek(0);
  const auto back = velkorn::TExecutable::LoadFile(out);
  if (!back || back->data != image->data) std::abort();
  for (std::int32_t r = 0; r < image->imagesize; ++r) {
    if (back->Relocations.Contains(r) != image->Relocations.Contains(r)) std::abort();
  }
  return 0;
}
