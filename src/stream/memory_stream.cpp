// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace velkorn {

// Reads and writes move one shared position, FPos, which Seek may put past FSize, the end of the
// written data, but not past the capacity. Transfers are cut to what fits and return the bytes
// moved, 0 when none. Close sets FPos to -1, which Seek, Read and Write test first.
TMemoryStream::TMemoryStream(std::int32_t capacity) : FCapacity(std::max<std::int32_t>(capacity, 0)) {}

// The capacity test makes a closed stream report its end, since there FPos is -1 and FSize 0.
bool TMemoryStream::Eof() { return FPos >= FSize || FCapacity == 0; }

std::int64_t TMemoryStream::Pos() { return FPos; }

std::int64_t TMemoryStream::Size() { return FSize; }

std::int64_t TMemoryStream::Seek(std::int64_t position) {
  if (FPos < 0) return -1;  // closed
  FPos = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, Capacity()));
  return FPos;
}

bool TMemoryStream::Flush() { return true; }

void TMemoryStream::Close() {
  FBuffer.clear();
  FBuffer.shrink_to_fit();
  FCapacity = 0;
  FSize = 0;
  FPos = -1;
}

std::int64_t TMemoryStream::Read(void* destination, std::int64_t count) {
  if (FPos < 0 || count <= 0) return 0;
  // Negative after a seek past the data: FSize 10 and FPos 15 give -5, so nothing is read.
  const std::int64_t available = std::min<std::int64_t>(FSize, Capacity()) - FPos;
  const std::int64_t chunk = std::min(count, available);
  if (chunk <= 0) return 0;
  std::memcpy(destination, FBuffer.data() + FPos, static_cast<std::size_t>(chunk));
  FPos += static_cast<std::int32_t>(chunk);
  return chunk;
}

std::int64_t TMemoryStream::Write(const void* source, std::int64_t count) {
  if (FPos < 0 || count <= 0) return 0;
  const std::int64_t chunk = std::min<std::int64_t>(count, Capacity() - FPos);
  if (chunk <= 0) return 0;
  // The bytes a seek skipped become zeros.
  const auto reach = static_cast<std::size_t>(FPos + chunk);
  if (FBuffer.size() < reach) {
    try {
      FBuffer.resize(reach);
    } catch (const std::bad_alloc&) {
      // A failed resize leaves buffer, position and size as they were.
      return 0;
    }
  }
  std::memcpy(FBuffer.data() + FPos, source, static_cast<std::size_t>(chunk));
  FPos += static_cast<std::int32_t>(chunk);
  // Overwriting earlier bytes must not shorten the data.
  FSize = std::max(FSize, FPos);
  return chunk;
}

void TMemoryStream::Clear() {
  FSize = 0;
  FPos = 0;
}

std::shared_ptr<TMemoryStream> CreateMemoryStream(std::int32_t capacity) {
  if (capacity <= 0) return nullptr;
  try {
    return std::make_shared<TMemoryStream>(capacity);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace velkorn
