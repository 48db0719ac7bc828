// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream/text.h"

#include <algorithm>

namespace velkorn {

// Edits and compares text byte by byte, without locale or decoding. The functions that take their
// text by value change that copy in place and return it, so a caller's string stays as it was
// unless it is moved in.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string WithoutQuotes(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  return text;
}

std::string DosForm(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string TrimBlanks(const std::string& text) {
  std::size_t first = 0;
  // Compared as unsigned, since bytes from 0x80 up can be negative as char and would be trimmed as
  // blanks.
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

std::string IndentFollowingLines(const std::string& text, std::size_t width) {
  std::string result;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Width 2 turns the lines a, empty, b into a, empty, and b after two blanks.
    if (start > 0 && !line.empty()) result.append(width, ' ');
    result += line;
    if (end == std::string::npos) return result;
    result += '\n';
    start = end + 1;
  }
}

std::string ToUpper(std::string text) {
  for (char& c : text) c = ToUpperAscii(c);
  return text;
}

std::string ToLower(std::string text) {
  for (char& c : text) c = ToLowerAscii(c);
  return text;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Equal sizes also keep b[i] in range below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  }
  return true;
}

std::string ToUpperLatin1(std::string text) {
  // Picks the char overload: 0xE9 becomes 0xC9.
  for (char& c : text) c = ToUpperLatin1(c);
  return text;
}

std::string ToLowerLatin1(std::string text) {
  for (char& c : text) c = ToLowerLatin1(c);
  return text;
}

}  // namespace velkorn
