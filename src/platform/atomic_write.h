// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Replacing a file only when its new content is complete: every save of a
// patched file, dump, catalogue or log goes through here.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace velkorn {

// What became of one atomic write.
struct TWriteResult {
  // Every byte reached the disk and the target was replaced.
  bool written = false;
  // The temporary file beside the target could be made; when it could not,
  // nothing was written at all.
  bool created = false;
  // Why it failed, in the system's words ("No space left on device"); empty
  // when it was written, or when the writer gave up without a system error.
  std::string reason;

  explicit operator bool() const { return written; }
};

// Why a write failed, for a person: the system's words, or "the write
// failed" when the writer gave up without a system error.
std::string WhyNotWritten(const TWriteResult& result);

// Fills the stream with the new content; false when that failed.
using TStreamWriter = std::function<bool(const TStreamPtr& output)>;

// Creates a temporary file beside `path`, lets `write` fill it and renames it
// over `path` only when the writer succeeded and every byte reached the disk.
// On failure the file that was at `path` is left as it was and the
// temporary file is removed.
TWriteResult WriteFileAtomically(const std::string& path, const TStreamWriter& write);
TWriteResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
TWriteResult WriteFileAtomically(const std::string& path, std::string_view text);

}  // namespace velkorn
