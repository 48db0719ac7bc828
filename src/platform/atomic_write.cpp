// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/atomic_write.h"

namespace velkorn {

// Runs a writer on a temporary stream and commits only if the writer returns true; the byte and
// text forms wrap their data in such a writer.
TWriteResult WriteFileAtomically(const std::string& path, const TStreamWriter& write) {
  TWriteResult result;
  const auto output = TAtomicFileStream::Create(path, &result.reason);
  if (!output) return result;
  result.created = true;
  result.written = write(output) && output->Commit();
  if (!result.written) {
    // After a failed writer this closes the file, which records its last error for FailureReason;
    // after a failed Commit it does nothing.
    output->Close();
    result.reason = output->FailureReason();
  }
  return result;
}

std::string WhyNotWritten(const TWriteResult& result) {
  return result.reason.empty() ? "the write failed" : result.reason;
}

TWriteResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  // The span is captured without copying its bytes, which is enough because the writer runs before
  // the call returns.
  return WriteFileAtomically(path, [bytes](const TStreamPtr& output) {
    return output->WriteBlock(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  });
}

TWriteResult WriteFileAtomically(const std::string& path, std::string_view text) {
  return WriteFileAtomically(path, [text](const TStreamPtr& output) { return output->WriteText(text); });
}

}  // namespace velkorn
