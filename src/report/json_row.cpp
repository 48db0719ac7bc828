// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/json_row.h"

#include "stream/json_text.h"

namespace velkorn {

std::string FormatJsonRow(const std::string& text, TSeverity severity, const TRowPlace& place) {
  // Appended in place: a million rows are a million of these.
  std::string row = "{\"severity\": ";
  row.reserve(text.size() + 64);
  row += std::to_string(SeverityNumber(severity));
  row += ", \"text\": ";
  row += JsonString(text);
  row += ", \"line\": ";
  row += place.line > 0 ? std::to_string(place.line) : "null";
  row += ", \"file\": ";
  row += place.file ? JsonString(*place.file) : "null";
  row += '}';
  return row;
}

}  // namespace velkorn
