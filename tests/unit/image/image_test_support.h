// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Streams and notice capture for the tests of the file images.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/toolkit.h"

namespace velkorn::test {

// A growable in-memory stream that can also be told to refuse every byte
// after the first `limit`, like a disk that fills up.
class TVectorStream final : public TStream {
 public:
  explicit TVectorStream(std::vector<std::uint8_t> initial = {}, std::int64_t limit = -1)
      : bytes(std::move(initial)), limit_(limit) {}

  std::int64_t Read(void* destination, std::int64_t count) override {
    const std::int64_t chunk = std::max<std::int64_t>(0, std::min<std::int64_t>(count, Size() - pos_));
    if (chunk > 0) std::memcpy(destination, bytes.data() + pos_, static_cast<std::size_t>(chunk));
    pos_ += chunk;
    return chunk;
  }
  std::int64_t Write(const void* source, std::int64_t count) override {
    std::int64_t take = count;
    if (limit_ >= 0) take = std::max<std::int64_t>(0, std::min(count, limit_ - pos_));
    if (pos_ + take > Size()) bytes.resize(static_cast<std::size_t>(pos_ + take));
    if (take > 0) std::memcpy(bytes.data() + pos_, source, static_cast<std::size_t>(take));
    pos_ += take;
    return take;
  }
  std::int64_t Seek(std::int64_t position) override {
    if (position < 0 || position > Size()) return -1;
    return pos_ = position;
  }
  std::int64_t Pos() override { return pos_; }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes.size()); }
  bool Eof() override { return pos_ >= Size(); }
  void Close() override { closed = true; }

  std::vector<std::uint8_t> bytes;
  bool closed = false;

 private:
  std::int64_t pos_ = 0;
  std::int64_t limit_ = -1;
};

inline std::shared_ptr<TVectorStream> StreamOf(std::vector<std::uint8_t> bytes) {
  return std::make_shared<TVectorStream>(std::move(bytes));
}

// Every queued message of an image, oldest first.
template <typename TImage>
std::vector<std::string> Drain(TImage& image) {
  std::vector<std::string> messages;
  while (image.HasMessage()) messages.push_back(image.GetMessage());
  return messages;
}

// The members of a set below `limit`, ascending.
template <typename TSetLike>
std::vector<std::int32_t> Members(const TSetLike& set, std::int32_t limit) {
  std::vector<std::int32_t> members;
  for (std::int32_t i = 0; i < limit; ++i) {
    if (set.Contains(i)) members.push_back(i);
  }
  return members;
}

}  // namespace velkorn::test
