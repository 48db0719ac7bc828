#include "platform/stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/filesystem.h"
#include "platform/resources.h"

namespace velkorn {

// --- helpers on every stream ---------------------------------------------------

bool TStream::ReadByte(std::uint8_t& value) { return Read(&value, 1) == 1; }

bool TStream::ReadWordLe(std::uint16_t& value) {
  std::uint8_t bytes[2] = {};
  if (Read(bytes, 2) != 2) return false;
  value = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}

bool TStream::ReadIntBe(std::uint32_t& value) {
  std::uint8_t bytes[4] = {};
  if (Read(bytes, 4) != 4) return false;
  value = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
          (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  return true;
}

bool TStream::ReadBlock(void* destination, std::int64_t count) {
  return count >= 0 && Read(destination, count) == count;
}

bool TStream::ReadLine(std::string& line) {
  line.clear();
  std::uint8_t byte = 0;
  if (!ReadByte(byte)) return false;
  while (byte != 10 && byte != 0) {
    if (byte != 13) line.push_back(static_cast<char>(byte));
    if (!ReadByte(byte)) break;
  }
  return true;
}

bool TStream::Skip(std::int64_t count) {
  const std::int64_t target = Pos() + count;
  return count >= 0 && target <= Size() && Seek(target) == target;
}

bool TStream::WriteByte(std::uint8_t value) { return Write(&value, 1) == 1; }

bool TStream::WriteWordLe(std::uint16_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF),
                                 static_cast<std::uint8_t>(value >> 8)};
  return Write(bytes, 2) == 2;
}

bool TStream::WriteIntBe(std::uint32_t value) {
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
      static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  return Write(bytes, 4) == 4;
}

bool TStream::WriteBlock(const void* source, std::int64_t count) {
  return count >= 0 && Write(source, count) == count;
}

bool TStream::WriteText(std::string_view text) {
  return WriteBlock(text.data(), static_cast<std::int64_t>(text.size()));
}

namespace {

// --- buffered file stream ------------------------------------------------------------

// Reads and writes go through one 64 KB buffer, so byte-sized reads cost no
// system call. A stream is opened for reading or for writing, not both.
class TFileStream final : public TStream {
 public:
  TFileStream(std::FILE* file, TOpenMode mode, std::int64_t size)
      : file_(file), mode_(mode), size_(size), buffer_(BufferBytes) {}
  ~TFileStream() override { Close(); }

  std::int64_t Read(void* destination, std::int64_t count) override {
    if (!file_ || mode_ != TOpenMode::Read || count <= 0) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    std::int64_t done = 0;
    while (done < count) {
      if (bufferPos_ == bufferLength_) {
        bufferStart_ += bufferLength_;
        bufferPos_ = bufferLength_ = 0;
        if (count - done >= BufferBytes) {
          const std::size_t got = std::fread(out + done, 1, static_cast<std::size_t>(count - done), file_);
          bufferStart_ += static_cast<std::int64_t>(got);
          done += static_cast<std::int64_t>(got);
          break;
        }
        bufferLength_ = static_cast<std::int64_t>(std::fread(buffer_.data(), 1, buffer_.size(), file_));
        if (bufferLength_ == 0) break;
      }
      const std::int64_t chunk = std::min(count - done, bufferLength_ - bufferPos_);
      std::memcpy(out + done, buffer_.data() + bufferPos_, static_cast<std::size_t>(chunk));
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
      if (bufferLength_ == BufferBytes && !FlushBuffer()) break;
      const std::int64_t chunk = std::min(count - done, BufferBytes - bufferLength_);
      std::memcpy(buffer_.data() + bufferLength_, in + done, static_cast<std::size_t>(chunk));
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
    return FlushBuffer() && std::fflush(file_) == 0 && !failed_;
  }

  void Close() override {
    if (!file_) return;
    if (mode_ == TOpenMode::Write && (!FlushBuffer() || std::fflush(file_) != 0)) failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
  }

  bool Failed() const { return failed_; }
  // Pushes the written bytes through to the disk.
  bool Sync() { return Flush() && SyncFile(file_); }

 private:
  static constexpr std::int64_t BufferBytes = 64 * 1024;

  bool FlushBuffer() {
    if (mode_ != TOpenMode::Write || bufferLength_ == 0) return !failed_;
    const std::size_t put = std::fwrite(buffer_.data(), 1, static_cast<std::size_t>(bufferLength_), file_);
    bufferStart_ += static_cast<std::int64_t>(put);
    if (static_cast<std::int64_t>(put) != bufferLength_) failed_ = true;
    bufferLength_ = 0;
    return !failed_;
  }

  std::FILE* file_ = nullptr;
  TOpenMode mode_ = TOpenMode::Read;
  std::int64_t size_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::int64_t bufferStart_ = 0;   // file position of buffer_[0]
  std::int64_t bufferPos_ = 0;     // read position inside the buffer
  std::int64_t bufferLength_ = 0;  // valid bytes (read) or pending bytes (write)
  bool failed_ = false;
};

std::shared_ptr<TFileStream> OpenFile(const std::string& path, TOpenMode mode) {
  if (path.empty()) return nullptr;
  if (mode == TOpenMode::Read) {
    std::int64_t size = 0;
    std::FILE* file = OpenFileForReading(path, size);
    if (!file) return nullptr;
    return std::make_shared<TFileStream>(file, mode, size);
  }
  std::FILE* file = OpenFileForWriting(path);
  if (!file) return nullptr;
  return std::make_shared<TFileStream>(file, mode, 0);
}

// --- read-only memory --------------------------------------------------------------------

class TConstMemoryStream final : public TStream {
 public:
  TConstMemoryStream(const unsigned char* data, std::size_t size)
      : data_(data), size_(static_cast<std::int64_t>(size)) {}

  std::int64_t Read(void* destination, std::int64_t count) override {
    if (closed_ || count <= 0) return 0;
    const std::int64_t chunk = std::min(count, size_ - pos_);
    if (chunk <= 0) return 0;
    std::memcpy(destination, data_ + pos_, static_cast<std::size_t>(chunk));
    pos_ += chunk;
    return chunk;
  }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t position) override {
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

// --- view ------------------------------------------------------------------------------------

class TViewStream final : public TStream {
 public:
  explicit TViewStream(TStreamPtr base) : base_(std::move(base)) {}

  std::int64_t Read(void* destination, std::int64_t count) override {
    return base_ ? base_->Read(destination, count) : 0;
  }
  std::int64_t Write(const void* source, std::int64_t count) override {
    return base_ ? base_->Write(source, count) : 0;
  }
  std::int64_t Seek(std::int64_t position) override { return base_ ? base_->Seek(position) : -1; }
  std::int64_t Pos() override { return base_ ? base_->Pos() : -1; }
  std::int64_t Size() override { return base_ ? base_->Size() : 0; }
  bool Eof() override { return !base_ || base_->Eof(); }
  bool Flush() override { return base_ && base_->Flush(); }
  void Close() override { base_.reset(); }

 private:
  TStreamPtr base_;
};

// --- atomic file output ---------------------------------------------------------------------

class TAtomicFileStreamImpl final : public TAtomicFileStream {
 public:
  TAtomicFileStreamImpl(std::string target, std::string temporary, std::shared_ptr<TFileStream> file)
      : target_(std::move(target)), temporary_(std::move(temporary)), file_(std::move(file)) {}
  ~TAtomicFileStreamImpl() override { Close(); }

  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* source, std::int64_t count) override {
    if (!file_) return 0;
    const std::int64_t put = file_->Write(source, count);
    if (put != count) failed_ = true;
    return put;
  }
  std::int64_t Seek(std::int64_t position) override {
    if (!file_) return -1;
    const std::int64_t reached = file_->Seek(position);
    if (reached != position) failed_ = true;
    return reached;
  }
  std::int64_t Pos() override { return file_ ? file_->Pos() : -1; }
  std::int64_t Size() override { return file_ ? file_->Size() : 0; }
  bool Eof() override { return !file_ || file_->Eof(); }
  bool Flush() override { return file_ && file_->Flush(); }
  bool Good() const override { return file_ && !failed_ && !file_->Failed(); }

  bool Commit() override {
    if (!file_) return committed_;
    bool ok = Good() && file_->Sync();
    file_->Close();
    ok = ok && !file_->Failed();
    file_.reset();
    ok = ok && MoveTemporaryOver(temporary_, target_);
    if (!ok) RemoveFile(temporary_);
    committed_ = ok;
    return ok;
  }

  void Close() override {
    if (!file_) return;
    file_->Close();
    file_.reset();
    RemoveFile(temporary_);
  }

 private:
  std::string target_;
  std::string temporary_;
  std::shared_ptr<TFileStream> file_;
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace

TStreamPtr OpenStream(const std::string& url, TOpenMode mode) {
  static constexpr std::string_view Prefix = "incbin::";
  if (url.compare(0, Prefix.size(), Prefix) == 0) {
    if (mode != TOpenMode::Read) return nullptr;
    const TResource* resource = FindResource(url.c_str() + Prefix.size());
    if (!resource) return nullptr;
    return std::make_shared<TConstMemoryStream>(resource->data, resource->size);
  }
  return OpenFile(url, mode);
}

TStreamPtr OpenStream(const TStreamPtr& stream, TOpenMode) {
  if (!stream) return nullptr;
  return std::make_shared<TViewStream>(stream);
}

TStreamPtr OpenConstMemory(const unsigned char* data, std::size_t size) {
  return std::make_shared<TConstMemoryStream>(data, size);
}

std::shared_ptr<TAtomicFileStream> TAtomicFileStream::Create(const std::string& path) {
  std::string temporary;
  std::FILE* file = CreateTemporaryBeside(path, temporary);
  if (!file) return nullptr;
  return std::make_shared<TAtomicFileStreamImpl>(path, temporary,
                                                 std::make_shared<TFileStream>(file, TOpenMode::Write, 0));
}

const TResource* FindResource(const char* name) {
  for (const TResource* resource = EmbeddedResources; resource->name; ++resource) {
    if (std::strcmp(resource->name, name) == 0) return resource;
  }
  return nullptr;
}

}  // namespace velkorn
