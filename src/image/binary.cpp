// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/binary.h"

#include <exception>
#include <utility>

#include "stream/format.h"

namespace velkorn {

std::shared_ptr<TBinary> TBinary::LoadFile(const std::string& path) { return LoadImageFrom<TBinary>(path); }

std::shared_ptr<TBinary> TBinary::LoadFile(const TStreamPtr& stream) {
  return LoadImageFrom<TBinary>(stream);
}

// The old contents go before the size is checked, so a failed call leaves an empty image, not the
// previous one. Queued notices are kept.
bool TBinary::Init(std::int32_t size) {
  data = {};
  Modified.data = {};
  imagesize = 0;
  changed = 0;
  accessed = 0;
  // A fresh queue, not a cleared one: a holder of the old pointer keeps the old texts.
  Messages = std::make_shared<std::deque<std::string>>();
  if (size < 0 || size > MaxImageBytes) return false;
  try {
    data.assign(static_cast<std::size_t>(size), 0);
    Modified.Init(size);
  } catch (const std::exception&) {  // bad_alloc, or length_error on small address spaces
    data = {};
    Modified.data = {};
    return false;
  }
  // Set only once both buffers exist, because PatchByte takes it as the bound for indexing data.
  imagesize = size;
  return true;
}

bool TBinary::LoadFromFile(const std::string& path) {
  const TStreamPtr stream = OpenStream(path, TOpenMode::Read);
  if (!stream) return false;
  // The result is kept so that the stream is closed after a failed load too.
  const bool loaded = LoadFromFile(stream);
  stream->Close();
  return loaded;
}

bool TBinary::LoadFromFile(const TStreamPtr& stream) {
  if (!stream || stream->Seek(0) != 0) return false;
  const std::int64_t size = stream->Size();
  // A file the 32-bit offsets of a script cannot reach is not loaded at all.
  if (size <= 0 || size > MaxImageBytes) return false;
  // The limit above makes the narrowing lossless. A read that fails after this leaves the image
  // sized but incomplete.
  if (!Init(static_cast<std::int32_t>(size))) return false;
  return stream->ReadBlock(data.data(), imagesize);
}

void TBinary::AddMessage(const std::string& text, std::int32_t) {
  // An image that never went through Init has no queue yet.
  if (!Messages) Messages = std::make_shared<std::deque<std::string>>();
  Messages->push_back(text);
}

bool TBinary::HasMessage() const { return Messages && !Messages->empty(); }

// Oldest first. An empty queue and an empty text give the same result; HasMessage tells them
// apart.
std::string TBinary::GetMessage() {
  if (!HasMessage()) return "";
  std::string text = std::move(Messages->front());
  Messages->pop_front();
  return text;
}

void TBinary::AddNotice(const std::string& text) { notices.push_back(text); }

std::vector<std::string> TBinary::TakeNotices() { return std::exchange(notices, {}); }

// PatchWord calls this after storing both bytes, so the word stays patched and only the relocation
// is refused.
void TBinary::HandleRelocate(std::int32_t offset) {
  AddMessage("ERROR: trying to relocate offset " + FormatHexDec(offset) + " in a data file", 1);
}

void TBinary::ReportIllegalOffset(std::int32_t offset, std::uint8_t value) {
  AddMessage(
      "ERROR: trying to patch illegal offset " + FormatHexDec(offset) + " to value " + FormatByte(value), 1);
}

// PatchByte calls this before it stores the value: a byte patched to 7 and then to 9 reports 7 as
// before, while patching 7 again reports nothing.
void TBinary::ReportPatchedBefore(std::int32_t offset, std::uint8_t value, std::uint8_t before) {
  AddMessage("WARNING: Trying to patch offset " + FormatHexDec(offset) + " to value " + FormatByte(value) +
                 ".\tOffset has already been patched to " + FormatByte(before) + " before",
             0);
}

bool TBinary::Write(const TStreamPtr& destination) {
  if (!destination) return false;
  return destination->WriteBlock(data.data(), imagesize);
}

TWriteResult TBinary::Write(const std::string& path) {
  // Through a temporary file beside the target: a failed write leaves the
  // file that was there as it was.
  return WriteFileAtomically(path, [this](const TStreamPtr& output) { return Write(output); });
}

}  // namespace velkorn
