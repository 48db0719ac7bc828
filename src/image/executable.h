// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The image of a DOS MZ executable: its load image (offset 0 is the first
// byte after the header), the parsed header and the relocation table kept as
// a set of image offsets, consistent with every byte patch.

#include <cstdint>
#include <memory>
#include <string>

#include "image/binary.h"
#include "image/exe_header.h"

namespace velkorn {

class TExecutable : public TBinary {
 public:
  TExecutable() { watchesBytes = true; }
  static std::shared_ptr<TExecutable> LoadFile(const std::string& path);
  static std::shared_ptr<TExecutable> LoadFile(const TStreamPtr& stream);

  [[nodiscard]] bool Init(std::int32_t size) override;
  bool LoadFromFile(const TStreamPtr& stream) override;
  using TBinary::LoadFromFile;
  void HandleRelocate(std::int32_t offset) override;
  // Rebuilt header, signature block, sorted normalised relocation table,
  // then the image. True when every byte was taken by the destination.
  bool Write(const TStreamPtr& destination) override;
  using TBinary::Write;
  // Inserts count paragraphs of zeros before the image; true on failure, with
  // one error queued and everything unchanged.
  bool InsertParagraphs(std::uint16_t count);
  TExecutable* AsExecutable() override { return this; }
  const TExecutable* AsExecutable() const override { return this; }

  TExeHeader Header;
  TSet Relocations;
  bool NoMessage = false;
  // What followed the load image in the file it was loaded from (an overlay
  // that the program reads from its own file, or data a linker appended):
  // Write does not keep it. Its file offset, and 0 bytes when the image
  // ended the file.
  std::int64_t OverlayOffset = 0;
  std::int64_t OverlayBytes = 0;

 protected:
  // Overwriting either byte of a relocated word ends that relocation.
  void BytePatched(std::int32_t offset, std::uint8_t value) override;
};

}  // namespace velkorn
