// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The in-memory image of a data file. Every write goes through PatchByte,
// which tracks written offsets, counts accessed and changed bytes and queues
// message texts that the patcher shows under the script line that caused them.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "image/set.h"
#include "platform/atomic_write.h"
#include "platform/stream.h"

namespace velkorn {

// The largest file image: far beyond any file of the games this patches (their
// programs address at most 1 MB), and small enough that a script cannot make
// a run fill memory or disk.
inline constexpr std::int32_t MaxImageBytes = 64 * 1024 * 1024;

// Offsets move with 32-bit wrap-around, as the script's numbers do: an offset
// that wraps is simply illegal afterwards, never undefined behaviour.
inline std::int32_t StepOffset(std::int32_t offset, std::int32_t by) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(offset) + static_cast<std::uint32_t>(by));
}

class TExecutable;

class TBinary {
 public:
  TBinary() = default;
  virtual ~TBinary() = default;

  // A loaded image, or null when the source cannot be read or is empty.
  static std::shared_ptr<TBinary> LoadFile(const std::string& path);
  static std::shared_ptr<TBinary> LoadFile(const TStreamPtr& stream);

  // A blank image of size zero bytes. False when the size is negative, above
  // MaxImageBytes or cannot be allocated; the image is then empty.
  [[nodiscard]] virtual bool Init(std::int32_t size);
  // Opens the path and loads through the stream overload, the one that each
  // kind of image overrides.
  bool LoadFromFile(const std::string& path);
  virtual bool LoadFromFile(const TStreamPtr& stream);
  virtual void AddMessage(const std::string& text, std::int32_t level);
  virtual bool HasMessage() const;
  virtual std::string GetMessage();
  // Notices are messages of their own kind: texts for a modal box (data
  // after an executable's image, two relocations one byte apart), not log
  // rows. The caller of the operation that raised them takes and shows them
  // as soon as it returns, so the box appears at the moment of its cause.
  void AddNotice(const std::string& text);
  bool HasNotice() const { return !notices.empty(); }
  // The queued notices, oldest first; the queue is empty afterwards.
  std::vector<std::string> TakeNotices();
  virtual void HandleRelocate(std::int32_t offset);
  // Not virtual, and inline: every patched byte goes through it. A kind of
  // image that must see each byte sets watchesBytes and overrides
  // BytePatched, so that a data file pays no call per byte.
  void PatchByte(std::int32_t offset, std::uint8_t value);
  // Low byte first; a relocation of the word is handled after both bytes.
  void PatchWord(std::int32_t offset, std::uint16_t value, bool relocate) {
    PatchByte(offset, static_cast<std::uint8_t>(value & 0xFF));
    PatchByte(StepOffset(offset, 1), static_cast<std::uint8_t>(value >> 8));
    if (relocate) HandleRelocate(offset);
  }
  // Low word first; a relocation applies to the high word.
  void PatchLong(std::int32_t offset, std::uint32_t value, bool relocate) {
    PatchWord(offset, static_cast<std::uint16_t>(value & 0xFFFF), false);
    PatchWord(StepOffset(offset, 2), static_cast<std::uint16_t>(value >> 16), relocate);
  }
  // Writes the whole file; true when every byte was taken by the destination.
  virtual bool Write(const TStreamPtr& destination);
  // Replaces the file at path only when every byte was written.
  TWriteResult Write(const std::string& path);

  // What kind of file the image holds: the executable it is, or null for a
  // data file. Commands ask the image rather than cast it.
  virtual TExecutable* AsExecutable() { return nullptr; }
  virtual const TExecutable* AsExecutable() const { return nullptr; }
  bool IsExecutable() const { return AsExecutable() != nullptr; }

  TSet Modified;
  std::vector<std::uint8_t> data;
  std::int32_t imagesize = 0;
  std::int32_t changed = 0;
  std::int32_t accessed = 0;
  std::shared_ptr<std::deque<std::string>> Messages;

 protected:
  // Called after every PatchByte, inside the image or not, while watchesBytes.
  virtual void BytePatched(std::int32_t /*offset*/, std::uint8_t /*value*/) {}
  bool watchesBytes = false;

 private:
  // The messages of PatchByte, out of its way: building them takes a large
  // stack frame that every byte written would pay for.
  [[gnu::cold]] void ReportIllegalOffset(std::int32_t offset, std::uint8_t value);
  [[gnu::cold]] void ReportPatchedBefore(std::int32_t offset, std::uint8_t value, std::uint8_t before);

  std::vector<std::string> notices;
};

inline void TBinary::PatchByte(std::int32_t offset, std::uint8_t value) {
  if (offset < 0 || offset >= imagesize) {
    ReportIllegalOffset(offset, value);
  } else {
    std::uint8_t& byte = data[static_cast<std::size_t>(offset)];
    // One look-up of the tracking word serves the test and the mark.
    std::uint32_t* const word = Modified.Word(offset);
    const std::uint32_t bit = 1u << (offset & 31);
    if (value != byte) {
      ++changed;
      if (word && (*word & bit)) ReportPatchedBefore(offset, value, byte);
    }
    byte = value;
    ++accessed;
    if (word) *word |= bit;
  }
  if (watchesBytes) BytePatched(offset, value);
}

// A new image of that kind loaded from a path or a stream; null when it does
// not load.
template <typename TImage, typename TSource>
std::shared_ptr<TImage> LoadImageFrom(const TSource& source) {
  auto image = std::make_shared<TImage>();
  return image->LoadFromFile(source) ? image : nullptr;
}

}  // namespace velkorn
