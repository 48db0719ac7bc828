// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rows of a message log, held compactly (one text buffer, an offset and
// a severity byte per row), so a run of a million rows stays small; the list
// view asks for the few rows it shows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_write.h"
#include "platform/severity.h"

namespace velkorn::win32 {

class TLogRows {
 public:
  void Append(std::string_view text, TSeverity severity);
  std::size_t Count() const { return rowSeverities.size(); }
  // The row's text exactly as it was reported.
  std::string_view Text(std::size_t row) const;
  TSeverity Severity(std::size_t row) const { return rowSeverities[row]; }
  // The row's icon in the icon strip, whose order is that of the
  // severities; -1 for none.
  int Icon(std::size_t row) const { return SeverityNumber(rowSeverities[row]); }
  // Every row, each ending in a line feed, to the path; the file is replaced
  // only when all of it was written.
  TWriteResult WriteTo(const std::string& path) const;

 private:
  std::string textBytes;
  std::vector<std::size_t> rowStarts;
  std::vector<TSeverity> rowSeverities;
};

}  // namespace velkorn::win32
