// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/win32/log_rows.h"

#include "platform/stream.h"

namespace velkorn::win32 {

namespace {
// Rows are written in blocks of about this size rather than one call per row.
constexpr std::size_t WriteBlockBytes = 256 * 1024;
}  // namespace

void TLogRows::Append(std::string_view text, TSeverity severity) {
  // The offset is taken before the text goes in. This array and rowSeverities grow together, so
  // one index serves both.
  rowStarts.push_back(textBytes.size());
  textBytes.append(text);
  rowSeverities.push_back(severity);
}

std::string_view TLogRows::Text(std::size_t row) const {
  const std::size_t start = rowStarts[row];
  // A row ends where the next begins: after "ab" and "cde" the starts are 0 and 2, so row 1 spans
  // 2 to 5. The view holds only until textBytes next changes.
  const std::size_t end = row + 1 < rowStarts.size() ? rowStarts[row + 1] : textBytes.size();
  return std::string_view(textBytes).substr(start, end - start);
}

TWriteResult TLogRows::WriteTo(const std::string& path) const {
  return WriteFileAtomically(path, [this](const TStreamPtr& stream) {
    std::string block;
    for (std::size_t row = 0; row < Count(); ++row) {
      block += Text(row);
      block += '\n';
      // The last row forces out whatever the block still holds.
      if (block.size() >= WriteBlockBytes || row + 1 == Count()) {
        if (!stream->WriteBlock(block.data(), static_cast<std::int64_t>(block.size()))) return false;
        block.clear();
      }
    }
    return true;
  });
}

}  // namespace velkorn::win32
