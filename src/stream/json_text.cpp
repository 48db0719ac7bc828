// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream/json_text.h"

#include <algorithm>

namespace velkorn {

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

bool NeedsEscape(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\';
}

// A quote, a backslash or a control character (C0, DEL or C1) as JSON
// writes it.
void AppendEscape(std::string& row, unsigned char byte) {
  switch (byte) {
    case '"': row += "\\\""; break;
    case '\\': row += "\\\\"; break;
    case '\n': row += "\\n"; break;
    case '\r': row += "\\r"; break;
    case '\t': row += "\\t"; break;
    case '\b': row += "\\b"; break;
    case '\f': row += "\\f"; break;
    default:
      row += "\\u00";
      row += HexDigits[byte >> 4];
      row += HexDigits[byte & 15];
  }
}

// The bytes of the UTF-8 character that starts at `at`; 0 when the byte
// there starts none (a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate, a value past U+10FFFF).
std::size_t Utf8CharacterBytes(const std::string& text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned second_low = 0x80;
  unsigned second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;   // overlong
    if (lead == 0xED) second_high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;   // overlong
    if (lead == 0xF4) second_high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < second_low || byte(at + 1) > second_high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string row = "\"";
  row.reserve(text.size() + 2);
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Runs of characters that need no escape are copied at once.
    const auto run_end = static_cast<std::size_t>(
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), NeedsEscape) - text.begin());
    row.append(text, at, run_end - at);
    at = run_end;
    if (at == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0xA0) {
      row += static_cast<char>(0xC0 | (byte >> 6));
      row += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      AppendEscape(row, byte);
    }
  }
  row += '"';
  return row;
}

std::string JsonUtf8String(const std::string& text, bool& exact) {
  std::string row = "\"";
  exact = true;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = Utf8CharacterBytes(text, at);
    if (length == 0) {
      row += "\\ufffd";
      exact = false;
      ++at;
      continue;
    }
    if (length == 1 && NeedsEscape(text[at])) {
      AppendEscape(row, byte);
    } else {
      row.append(text, at, length);
    }
    at += length;
  }
  row += '"';
  return row;
}

}  // namespace velkorn
