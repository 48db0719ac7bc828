// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A stream over one byte array of fixed capacity. The LZEXE unpacker writes
// the rebuilt executable into it and the loader reads it back, so an unpacked
// file never touches the disk. The stream never grows.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/stream.h"

namespace velkorn {

class TMemoryStream final : public TStream {
 public:
  explicit TMemoryStream(std::int32_t capacity);

  bool Eof() override;
  std::int64_t Pos() override;
  std::int64_t Size() override;
  // Clamps the position to 0 .. capacity and returns it.
  std::int64_t Seek(std::int64_t position) override;
  bool Flush() override;
  void Close() override;
  std::int64_t Read(void* destination, std::int64_t count) override;
  std::int64_t Write(const void* source, std::int64_t count) override;
  void Clear();

  std::int32_t Capacity() const { return FCapacity; }
  // The bytes written, FSize of them.
  const std::uint8_t* Data() const { return FBuffer.data(); }

  std::int32_t FSize = 0;  // highest position ever reached by a write
  std::int32_t FPos = 0;   // -1 after Close
  // Grows (as zeros) only as far as writes reach, up to the capacity: most
  // uses fill a small part of a large capacity, and making all of it at
  // once was most of their time.
  std::vector<std::uint8_t> FBuffer;
  std::int32_t FCapacity = 0;
};

// Null when capacity <= 0. A write that finds no memory for its bytes
// writes nothing.
std::shared_ptr<TMemoryStream> CreateMemoryStream(std::int32_t capacity);

}  // namespace velkorn
