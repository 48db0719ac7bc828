// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small text helpers shared by the messages, the script readers and the
// catalogue. Text is one byte per character.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace velkorn {

// The text between two double-quote characters, as messages show names.
std::string Quoted(const std::string& text);
// The text with every double quote removed, as names are used as paths.
std::string WithoutQuotes(std::string text);
// A path as DOS users read it: every "/" shown as "\".
std::string DosForm(std::string path);
// Removes characters with codes 0 to 32 from both ends.
std::string TrimBlanks(const std::string& text);
// The lines after the first indented by `width` blanks (empty lines stay
// empty), so that they line up under a text that follows a tag.
std::string IndentFollowingLines(const std::string& text, std::size_t width);

// ASCII letter case: command words, extensions, file names and catalogue key
// prefixes are compared and built this way; other bytes stay as they are.
constexpr char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string ToUpper(std::string text);
std::string ToLower(std::string text);
// Same length and the same letters ignoring ASCII case.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// Latin-1 letter case, as catalogue sections and keys are compared: a-z and
// the Latin-1 letters whose other case lies inside Latin-1. The three small
// letters whose capital lies outside it (micro sign, sharp s, y with
// diaeresis) stay, since storing the low byte of that capital would turn
// them into other letters.
std::string ToUpperLatin1(std::string text);
std::string ToLowerLatin1(std::string text);
constexpr char ToUpperLatin1(char c) {
  const auto code = static_cast<unsigned char>(c);
  const bool small = (code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFE && code != 0xF7);
  return small ? static_cast<char>(code - 0x20) : c;
}
constexpr char ToLowerLatin1(char c) {
  const auto code = static_cast<unsigned char>(c);
  const bool capital = (code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7);
  return capital ? static_cast<char>(code + 0x20) : c;
}

// The value of each byte as a hex digit, 99 for a byte that is none: one
// look-up per digit instead of three range tests.
struct TDigitTable {
  std::uint8_t value[256];
  constexpr TDigitTable() : value() {
    for (int c = 0; c < 256; ++c) {
      value[c] = 99;
      if (c >= '0' && c <= '9') value[c] = static_cast<std::uint8_t>(c - '0');
      if (c >= 'A' && c <= 'F') value[c] = static_cast<std::uint8_t>(c - 'A' + 10);
      if (c >= 'a' && c <= 'f') value[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    }
  }
};
inline constexpr TDigitTable DigitTable{};

// The value of a hex, binary or decimal digit in that base, -1 otherwise.
// Inline: it runs for every digit of every number of a script.
inline int DigitValue(char c, int base) {
  const int value = DigitTable.value[static_cast<unsigned char>(c)];
  return value < base ? value : -1;
}

// The integer syntax of scripts and the catalogue: leading white space, an
// optional sign, then "$" hex, "%" binary or decimal digits up to the first
// character that is not a digit of that base; the rest is ignored. Wraps at
// the width of the result instead of overflowing; no digits give 0.
template <typename TResult>
TResult ParseIntegerText(const std::string& text) {
  using TUnsigned = std::make_unsigned_t<TResult>;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < text.size() && text[i] == '%') {
    base = 2;
    ++i;
  }
  TUnsigned value = 0;
  const char* at = text.data() + i;
  const char* const stop = text.data() + text.size();
  if (base == 16) {
    // Hex is the common case in scripts: a shift instead of a multiply.
    for (; at < stop; ++at) {
      const unsigned digit = DigitTable.value[static_cast<unsigned char>(*at)];
      if (digit >= 16) break;
      value = static_cast<TUnsigned>((value << 4) | static_cast<TUnsigned>(digit));
    }
  } else {
    const auto unsigned_base = static_cast<unsigned>(base);
    for (; at < stop; ++at) {
      const unsigned digit = DigitTable.value[static_cast<unsigned char>(*at)];
      if (digit >= unsigned_base) break;
      value = static_cast<TUnsigned>(value * static_cast<TUnsigned>(base) + static_cast<TUnsigned>(digit));
    }
  }
  if (negative) value = static_cast<TUnsigned>(TUnsigned{0} - value);
  return static_cast<TResult>(value);
}

}  // namespace velkorn
