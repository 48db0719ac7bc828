// SPDX-License-Identifier: GPL-3.0-or-later
#include "script/script_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "stream/format.h"

namespace velkorn {

namespace {

// A printable run shorter than this, inside a patch that holds other bytes,
// is written as numbers: in code, a few printable bytes are no text.
constexpr std::size_t MinStringBytes = 4;
// A string is split to fill a line only when this many characters still fit.
constexpr std::size_t MinStringRoom = 8;
constexpr const char* ContinuationIndent = "  ";

bool Printable(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

std::string HexDigits(unsigned value, int digits) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = Digits[value & 15u];
  return text;
}

// Inside quotes the tokenizer takes a backslash as an escape: the quote and
// the backslash itself need one. "#" and "%" are plain characters there.
std::string EscapedChar(char c) { return c == '"' || c == '\\' ? std::string{'\\', c} : std::string{c}; }

// The lines of one value list: a value that does not fit goes to a new,
// indented line; a string is split to fill each line.
class TValueLines {
 public:
  TValueLines(std::string& output, std::string head) : out(output), line(std::move(head)) {}

  void Token(const std::string& token) {
    if (!fresh && line.size() + 1 + token.size() > ScriptLineWidth) NewLine();
    line += (fresh ? "" : " ") + token;
    fresh = false;
  }

  void String(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count;) {
      const std::size_t used = line.size() + (fresh ? 0 : 1) + 2;
      const std::size_t room = used < ScriptLineWidth ? ScriptLineWidth - used : 0;
      if (!fresh && room < MinStringRoom) {
        NewLine();
        continue;
      }
      std::string chunk;
      for (; i < count; ++i) {
        const std::string c = EscapedChar(static_cast<char>(bytes[i]));
        if (!chunk.empty() && chunk.size() + c.size() > room) break;
        chunk += c;
      }
      line += (fresh ? "\"" : " \"") + chunk + "\"";
      fresh = false;
    }
  }

  void End() { out += line + "\n"; }

 private:
  void NewLine() {
    out += line + "\n";
    line = ContinuationIndent;
    fresh = true;
  }

  std::string& out;
  std::string line;
  bool fresh = false;  // nothing but the indent on the line yet
};

}  // namespace

std::string NameToken(const std::string& name, bool* exact) {
  std::string token;
  bool replaced = false;
  bool quote = false;
  for (const char c : name) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (!Printable(byte) || c == '"') {
      token += '?';
      replaced = true;
      continue;
    }
    if (c == ' ' || c == '#') quote = true;
    token += c;
  }
  if (exact) *exact = !replaced;
  if (!quote) return token;
  std::string quoted = "\"";
  for (const char c : token) quoted += EscapedChar(c);
  return quoted + "\"";
}

std::string PrintableText(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    if (!Printable(static_cast<std::uint8_t>(c))) c = '?';
  }
  return shown;
}

void TScriptWriter::Comment(const std::string& text, std::size_t hanging) {
  const std::string first = "# ";
  const std::string further = "#" + std::string(hanging + 1, ' ');
  std::string line = first;
  std::size_t at = 0;
  const std::string shown = PrintableText(text);
  while (at < shown.size()) {
    std::size_t end = shown.find(' ', at);
    if (end == std::string::npos) end = shown.size();
    const std::string word = shown.substr(at, end - at);
    const bool line_empty = line.size() == first.size() || line.size() == further.size();
    if (!line_empty && line.size() + 1 + word.size() > ScriptLineWidth) {
      script += line + "\n";
      line = further;
    } else if (!line_empty) {
      line += ' ';
    }
    line += word;
    at = end + 1;
  }
  script += shown.empty() ? "#\n" : line + "\n";
}

void TScriptWriter::Line(const std::string& line) { script += line + "\n"; }

void TScriptWriter::BlankLine() { script += "\n"; }

void TScriptWriter::Patch(const TImagePatch& patch) {
  TValueLines values(script, "%PATCH " + FormatHex(patch.offset));
  const std::vector<std::uint8_t>& bytes = patch.bytes;
  auto relocated = patch.relocatedWords.begin();
  auto unrelocated = patch.unrelocatedWords.begin();
  const auto word_at = [&](std::size_t i) {
    return HexDigits(static_cast<unsigned>(bytes[i] | bytes[i + 1] << 8), 4);
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const std::int32_t offset = patch.offset + static_cast<std::int32_t>(i);
    if (relocated != patch.relocatedWords.end() && *relocated == offset) {
      values.Token("$" + word_at(i) + "RW");
      ++relocated;
      i += 2;
      continue;
    }
    if (unrelocated != patch.unrelocatedWords.end() && *unrelocated == offset) {
      values.Token("$" + word_at(i) + "W");
      ++unrelocated;
      i += 2;
      continue;
    }
    // A printable run ends where the next word starts.
    std::size_t stop = bytes.size();
    if (relocated != patch.relocatedWords.end())
      stop = std::min(stop, static_cast<std::size_t>(*relocated - patch.offset));
    if (unrelocated != patch.unrelocatedWords.end())
      stop = std::min(stop, static_cast<std::size_t>(*unrelocated - patch.offset));
    std::size_t end = i;
    while (end < stop && Printable(bytes[end])) ++end;
    if (end > i && (end - i >= MinStringBytes || (i == 0 && end == bytes.size()))) {
      values.String(bytes.data() + i, end - i);
      i = end;
      continue;
    }
    values.Token("$" + HexDigits(bytes[i], 2));
    ++i;
  }
  values.End();
}

}  // namespace velkorn
