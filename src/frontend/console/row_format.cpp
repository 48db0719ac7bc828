// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/console/row_format.h"

#include <algorithm>

#include "stream/text.h"

namespace velkorn::cli {

namespace {

struct TTag {
  TSeverity severity;
  const char* text;
  const char* color;  // "" = none
  bool quiet;         // still shown with --quiet
};

// Image messages stay with --quiet: they belong to the warning row that
// heads them.
constexpr TTag Tags[] = {
    {TSeverity::Plain, "  ", "", false},
    {TSeverity::Warning, "warning: ", "\033[1;33m", true},
    {TSeverity::Error, "error: ", "\033[1;31m", true},
    {TSeverity::Note, "note: ", "\033[1;36m", false},
    {TSeverity::ImageMessage, "    ", "", true},
};

const TTag& TagOf(TSeverity severity) {
  for (const TTag& tag : Tags) {
    if (tag.severity == severity) return tag;
  }
  return Tags[0];
}

bool IsUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t next = 1; next < length; ++next) {
      if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

// Printable ASCII on one line: shown as it is (most rows are).
bool IsPlainLine(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

bool ShownWhenQuiet(TSeverity severity) { return TagOf(severity).quiet; }

// A script's bytes can never move the cursor or reprogram the terminal.
std::string Displayable(const std::string& text) {
  const bool utf8 = IsUtf8(text);
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else if (byte >= 0x80 && !utf8) {
      shown += static_cast<char>(0xC0 | (byte >> 6));
      shown += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string FormatPlainRow(const std::string& text, TSeverity severity, bool color) {
  const TTag& tag = TagOf(severity);
  const std::string tag_text = tag.text;
  if (!(color && *tag.color) && IsPlainLine(text)) {
    std::string row;
    row.reserve(tag_text.size() + text.size() + 1);
    return row.append(tag_text).append(text);
  }
  std::string row;
  if (color && *tag.color) {
    // Only the word is coloured; the blank after it stays plain.
    row = std::string(tag.color) + tag_text.substr(0, tag_text.size() - 1) + "\033[0m ";
  } else {
    row = tag_text;
  }
  return row + IndentFollowingLines(Displayable(text), tag_text.size());
}

}  // namespace velkorn::cli
