// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rows of a message log, held compactly (one text buffer, an offset and
// an icon byte per row), so a run of a million rows stays small; the list
// view asks for the few rows it shows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkorn::win32 {

class TLogRows {
 public:
  void Append(std::string_view text, int icon);
  std::size_t Count() const { return rowIcons.size(); }
  // The row's text exactly as it was reported.
  std::string_view Text(std::size_t row) const;
  // The icon index, -1 for none.
  int Icon(std::size_t row) const { return rowIcons[row]; }
  // Every row, each ending in a line feed, to the path; the file is replaced
  // only when all of it was written. False when it could not be written.
  bool WriteTo(const std::string& path) const;

 private:
  std::string textBytes;
  std::vector<std::size_t> rowStarts;
  std::vector<std::int8_t> rowIcons;
};

}  // namespace velkorn::win32
