// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Streams of the platform layer. Every stream has the two primitives Read and
// Write; the byte, word, integer, block and line helpers are built on them.
// Helpers return false when the stream delivered or took fewer bytes than
// asked: a short count is an error of the helper that asked.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velkorn {

enum class TOpenMode { Read, Write };

class TStream {
 public:
  virtual ~TStream() = default;

  // Copies up to count bytes; returns how many were copied (0 at the end).
  virtual std::int64_t Read(void* destination, std::int64_t count) = 0;
  // Copies up to count bytes; returns how many were taken.
  virtual std::int64_t Write(const void* source, std::int64_t count) = 0;
  // Moves to the position and returns the position reached, -1 on failure.
  virtual std::int64_t Seek(std::int64_t position) = 0;
  virtual std::int64_t Pos() = 0;
  virtual std::int64_t Size() = 0;
  virtual bool Eof() = 0;
  virtual bool Flush() { return true; }
  virtual void Close() = 0;

  [[nodiscard]] bool ReadByte(std::uint8_t& value);
  [[nodiscard]] bool ReadWordLe(std::uint16_t& value);
  [[nodiscard]] bool ReadIntBe(std::uint32_t& value);
  [[nodiscard]] bool ReadBlock(void* destination, std::int64_t count);
  // Reads the next line: it ends at a line feed, a zero byte or the end of
  // input, and carriage returns are dropped. False when the input was already
  // exhausted, so input that ends right after a line end has no empty last line.
  [[nodiscard]] bool ReadLine(std::string& line);
  // Moves count bytes forward; false when that leaves the stream.
  [[nodiscard]] bool Skip(std::int64_t count);

  bool WriteByte(std::uint8_t value);
  bool WriteWordLe(std::uint16_t value);
  bool WriteIntBe(std::uint32_t value);
  bool WriteBlock(const void* source, std::int64_t count);
  // One byte per character, the low 8 bits of each.
  bool WriteText(std::string_view text);
};

using TStreamPtr = std::shared_ptr<TStream>;

// Opens a file path, or an embedded resource named "incbin::NAME" (read only).
// Null when it cannot be opened. Writing creates or truncates the file.
TStreamPtr OpenStream(const std::string& url, TOpenMode mode);

// A view on an open stream: it shares the stream's position and content and
// closing it leaves the stream open.
TStreamPtr OpenStream(const TStreamPtr& stream, TOpenMode mode);

// A read-only stream over bytes that outlive it.
TStreamPtr OpenConstMemory(const unsigned char* data, std::size_t size);
// A read-only stream over bytes it keeps.
TStreamPtr OpenMemoryCopy(std::string bytes);

// Output that replaces a file only when it is complete: bytes go to a
// temporary file beside the target, and Commit renames it over the target
// once every byte was written. Closing or dropping it without Commit removes
// the temporary file and leaves the target as it was.
class TAtomicFileStream : public TStream {
 public:
  // Null when the temporary file cannot be created; then `reason`, when
  // given, receives why in the system's words.
  static std::shared_ptr<TAtomicFileStream> Create(const std::string& path, std::string* reason = nullptr);
  // True when every byte reached the disk and the target was replaced.
  [[nodiscard]] virtual bool Commit() = 0;
  // False once a write was short or failed.
  virtual bool Good() const = 0;
  // Why a write or the commit failed, in the system's words ("No space left
  // on device"); empty when nothing failed or the system gave no reason.
  virtual std::string FailureReason() const = 0;
};

}  // namespace velkorn
