// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/stream.h"

namespace velkorn {

namespace {

// Serves bytes in memory as read-only streams. One class reads through a pointer to memory it does
// not own; the other holds a string and forwards each read, seek and query to a view of the first
// kind over that string. Writes take nothing and return 0.
class TConstMemoryStream final : public TStream {
 public:
  TConstMemoryStream(const unsigned char* data, std::size_t size)
      : data_(data), size_(static_cast<std::int64_t>(size)) {}

  std::int64_t Read(void* destination, std::int64_t count) override {
    if (closed_ || count <= 0) return 0;
    // Cuts the read to what is left: with size 10 and position 8, a request for 5 bytes gives 2.
    const std::int64_t chunk = std::min(count, size_ - pos_);
    if (chunk <= 0) return 0;
    std::memcpy(destination, data_ + pos_, static_cast<std::size_t>(chunk));
    pos_ += chunk;
    return chunk;
  }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t position) override {
    // A position equal to the size is valid and means the end; a refused seek leaves pos_
    // unchanged.
    if (closed_ || position < 0 || position > size_) return -1;
    pos_ = position;
    return pos_;
  }
  std::int64_t Pos() override { return pos_; }
  std::int64_t Size() override { return size_; }
  bool Eof() override { return closed_ || pos_ >= size_; }
  void Close() override { closed_ = true; }

 private:
  const unsigned char* data_ = nullptr;
  std::int64_t size_ = 0;
  std::int64_t pos_ = 0;
  bool closed_ = false;
};

// The bytes live as long as the stream does.
class TOwnedMemoryStream final : public TStream {
 public:
  explicit TOwnedMemoryStream(std::string bytes_value)
      : bytes(std::move(bytes_value)),
        view(OpenConstMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {}

  std::int64_t Read(void* destination, std::int64_t count) override { return view->Read(destination, count); }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t position) override { return view->Seek(position); }
  std::int64_t Pos() override { return view->Pos(); }
  std::int64_t Size() override { return view->Size(); }
  bool Eof() override { return view->Eof(); }
  void Close() override { view->Close(); }

 private:
  // Must stay declared before view: members are built in this order, and view points into this
  // string's buffer. Swapped, view would be made from a string that does not exist yet.
  std::string bytes;
  TStreamPtr view;
};

}  // namespace

TStreamPtr OpenMemoryCopy(std::string bytes) {
  return std::make_shared<TOwnedMemoryStream>(std::move(bytes));
}

// The pointer is kept, not the bytes, so the caller's memory must outlive the stream.
TStreamPtr OpenConstMemory(const unsigned char* data, std::size_t size) {
  return std::make_shared<TConstMemoryStream>(data, size);
}

}  // namespace velkorn
