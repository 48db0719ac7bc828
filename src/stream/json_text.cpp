// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream/json_text.h"

#include <algorithm>

namespace velkorn {

// Builds the literal in one pass that alternates between copying a run of plain characters and
// translating the single byte that ended it. Bytes from 0xA0 up leave as two-byte UTF-8, so the
// result can outgrow the reserved size, which covers only the quotes and text that needs no
// escape.
std::string JsonString(const std::string& text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string row = "\"";
  row.reserve(text.size() + 2);
  const auto needs_escape = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\';
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Runs of characters that need no escape are copied at once.
    const auto run_end = static_cast<std::size_t>(
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), needs_escape) -
        text.begin());
    row.append(text, at, run_end - at);
    // The loop's own increment then steps past the byte handled below.
    at = run_end;
    if (at == text.size()) break;
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"': row += "\\\""; break;
      case '\\': row += "\\\\"; break;
      case '\n': row += "\\n"; break;
      case '\r': row += "\\r"; break;
      case '\t': row += "\\t"; break;
      case '\b': row += "\\b"; break;
      case '\f': row += "\\f"; break;
      default:
        if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) {
          row += "\\u00";
          row += Hex[byte >> 4];
          row += Hex[byte & 15];
        } else if (byte >= 0xA0) {
          // Two-byte UTF-8 of the code equal to the byte: 0xE9 gives 0xC3 0xA9.
          row += static_cast<char>(0xC0 | (byte >> 6));
          row += static_cast<char>(0x80 | (byte & 0x3F));
        } else {
          row += c;
        }
    }
  }
  row += '"';
  return row;
}

}  // namespace velkorn
