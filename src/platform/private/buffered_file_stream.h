// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The buffered file stream of the platform layer, shared by plain file
// streams and atomic file output, on a std::FILE that the system's own part
// (native_file.h) opened. Not for use outside src/platform/.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/private/native_file.h"
#include "platform/stream.h"

namespace velkorn {

// Reads and writes go through one buffer of 64 KB (or of the file's size,
// when a file read is smaller), so byte-sized reads cost no system call. A
// stream is opened for reading or for writing, not both. The buffer is not
// cleared when it is made: it is only ever read where it was filled, and
// clearing it cost most of opening a small file.
class TFileStream final : public TStream {
 public:
  TFileStream(std::FILE* file, TOpenMode mode, std::int64_t size)
      : file_(file),
        mode_(mode),
        size_(size),
        capacity_(mode == TOpenMode::Read ? std::clamp<std::int64_t>(size, 1, BufferBytes) : BufferBytes),
        // Not zero-filled (every byte is read or written before it is
        // used); the browser build's library has no make_unique_for_overwrite.
        buffer_(new std::uint8_t[static_cast<std::size_t>(capacity_)]) {}
  ~TFileStream() override { Close(); }

  std::int64_t Read(void* destination, std::int64_t count) override {
    if (!file_ || mode_ != TOpenMode::Read || count <= 0) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    std::int64_t done = 0;
    while (done < count) {
      if (bufferPos_ == bufferLength_) {
        bufferStart_ += bufferLength_;
        bufferPos_ = bufferLength_ = 0;
        if (count - done >= capacity_) {
          const std::size_t got = std::fread(out + done, 1, static_cast<std::size_t>(count - done), file_);
          bufferStart_ += static_cast<std::int64_t>(got);
          done += static_cast<std::int64_t>(got);
          break;
        }
        bufferLength_ = static_cast<std::int64_t>(
            std::fread(buffer_.get(), 1, static_cast<std::size_t>(capacity_), file_));
        if (bufferLength_ == 0) break;
      }
      const std::int64_t chunk = std::min(count - done, bufferLength_ - bufferPos_);
      std::memcpy(out + done, buffer_.get() + bufferPos_, static_cast<std::size_t>(chunk));
      bufferPos_ += chunk;
      done += chunk;
    }
    return done;
  }

  std::int64_t Write(const void* source, std::int64_t count) override {
    if (!file_ || mode_ != TOpenMode::Write || count <= 0 || failed_) return 0;
    const auto* in = static_cast<const std::uint8_t*>(source);
    std::int64_t done = 0;
    while (done < count) {
      if (bufferLength_ == capacity_ && !FlushBuffer()) break;
      const std::int64_t chunk = std::min(count - done, capacity_ - bufferLength_);
      std::memcpy(buffer_.get() + bufferLength_, in + done, static_cast<std::size_t>(chunk));
      bufferLength_ += chunk;
      done += chunk;
    }
    size_ = std::max(size_, Pos());
    return done;
  }

  std::int64_t Seek(std::int64_t position) override {
    if (!file_ || position < 0) return -1;
    if (mode_ == TOpenMode::Read) {
      if (position >= bufferStart_ && position <= bufferStart_ + bufferLength_) {
        bufferPos_ = position - bufferStart_;
        return position;
      }
      if (!SeekFile(file_, position)) return -1;
      bufferStart_ = position;
      bufferPos_ = bufferLength_ = 0;
      return position;
    }
    if (!FlushBuffer() || !SeekFile(file_, position)) return -1;
    bufferStart_ = position;
    return position;
  }

  std::int64_t Pos() override {
    return mode_ == TOpenMode::Read ? bufferStart_ + bufferPos_ : bufferStart_ + bufferLength_;
  }
  std::int64_t Size() override { return size_; }
  bool Eof() override { return !file_ || Pos() >= size_; }

  bool Flush() override {
    if (!file_ || mode_ != TOpenMode::Write) return file_ != nullptr;
    if (!FlushBuffer()) return false;
    if (std::fflush(file_) != 0) {
      Remember(errno);
      return false;
    }
    return !failed_;
  }

  void Close() override {
    if (!file_) return;
    if (mode_ == TOpenMode::Write && FlushBuffer() && std::fflush(file_) != 0) Fail(errno);
    if (std::fclose(file_) != 0) Fail(errno);
    file_ = nullptr;
  }

  bool Failed() const { return failed_; }
  // The errno of the first call that failed, 0 when none has.
  int Error() const { return error_; }
  // Pushes the written bytes to the disk: 0, or the errno value of the failure.
  int Sync() { return file_ ? SyncFile(file_) : EBADF; }

 private:
  static constexpr std::int64_t BufferBytes = 64 * 1024;

  bool FlushBuffer() {
    if (mode_ != TOpenMode::Write || bufferLength_ == 0) return !failed_;
    const std::size_t put = std::fwrite(buffer_.get(), 1, static_cast<std::size_t>(bufferLength_), file_);
    bufferStart_ += static_cast<std::int64_t>(put);
    if (static_cast<std::int64_t>(put) != bufferLength_) Fail(errno);
    bufferLength_ = 0;
    return !failed_;
  }

  void Remember(int error) {
    if (error_ == 0) error_ = error;
  }
  void Fail(int error) {
    failed_ = true;
    Remember(error);
  }

  std::FILE* file_ = nullptr;
  TOpenMode mode_ = TOpenMode::Read;
  std::int64_t size_ = 0;
  std::int64_t capacity_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::int64_t bufferStart_ = 0;   // file position of buffer_[0]
  std::int64_t bufferPos_ = 0;     // read position inside the buffer
  std::int64_t bufferLength_ = 0;  // valid bytes (read) or pending bytes (write)
  bool failed_ = false;
  int error_ = 0;
};
}  // namespace velkorn
