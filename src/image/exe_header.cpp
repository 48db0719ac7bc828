// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/exe_header.h"

#include <span>

namespace velkorn {

namespace {

// The words after the signature, which is read and checked first.
constexpr auto WordsAfterSignature = std::span(ExeHeaderFileOrder).subspan<1>();

}  // namespace

std::shared_ptr<TExeHeader> TExeHeader::ReadFromFile(const TStreamPtr& source) {
  if (!source) return nullptr;
  auto header = std::make_shared<TExeHeader>();
  if (!source->ReadWordLe(header->ID) || (header->ID != MzSignature && header->ID != ZmSignature)) {
    return nullptr;
  }
  for (const auto field : WordsAfterSignature) {
    if (!source->ReadWordLe((*header).*field)) return nullptr;
  }
  return header;
}

bool TExeHeader::WriteToStream(const TStreamPtr& stream) const {
  if (!stream) return false;
  bool written = true;
  // The write stands left of the &&, so the remaining words are still attempted after one fails,
  // and a single failure makes the result false.
  for (const auto field : ExeHeaderFileOrder) written = stream->WriteWordLe(this->*field) && written;
  return written;
}

// With 3 pages, 32 header paragraphs and 100 bytes in the last page: 1536 - 512 = 1024, less the
// unused 412, gives 612. A LastPageSize of 0 means a full last page. The result is negative when
// the header outsizes the pages, so callers check it.
std::int32_t TExeHeader::GetFullImageSize() const {
  std::int32_t size = std::int32_t{NumPages} * PageBytes - GetImageStart();
  if (LastPageSize != 0) size -= PageBytes - std::int32_t{LastPageSize};
  return size;
}

std::int32_t TExeHeader::GetImageStart() const { return std::int32_t{HeaderSize} * ParagraphBytes; }

}  // namespace velkorn
