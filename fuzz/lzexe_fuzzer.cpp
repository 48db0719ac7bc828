// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as a packed executable. Each input must be
// unpacked or refused without a read or write outside a buffer; an unpacked
// result must be a whole MZ file that the executable loader accepts.

#include <cstddef>
#include <cstdint>

#include "image/executable.h"
#include "image/lzexe.h"
#include "stream/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Smaller than the patcher's 1 MB buffer, so each run stays quick; a
  // larger output is refused as too large, which is a path of its own.
  const auto target = velkorn::CreateMemoryStream(256 * 1024);
  const velkorn::TLzexeResult result =
      velkorn::UnpackLzexeWithStatus(velkorn::OpenConstMemory(data, size), target);
  if (result.status == velkorn::TLzexeStatus::Unpacked) {
    target->Seek(0);
    // An image of 0 bytes is the one unpacked result the loader refuses.
    if (!velkorn::TExecutable::LoadFile(target) && result.loadSize != 0) __builtin_trap();
  }
  return 0;
}
