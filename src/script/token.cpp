// SPDX-License-Identifier: GPL-3.0-or-later
#include "script/token.h"

#include <algorithm>

namespace velkorn {

namespace {

// The search resumes behind the inserted text, so a replacement is not searched again. `what` must
// not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// A "$" token, the common case: no blanks, sign or other base to look for.
bool ReadHex(std::string_view text, std::int32_t& value) {
  std::uint32_t hex = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const unsigned digit = DigitTable.value[static_cast<unsigned char>(text[i])];
    // The first character that is no hex digit ends the number, so a suffix does no harm:
    // "$4E20RW" reads as 20000.
    if (digit >= 16) break;
    // Unsigned, so that digits beyond eight push the top ones out without overflow; "$FFFFFFFF"
    // becomes -1.
    hex = (hex << 4) | digit;
  }
  value = static_cast<std::int32_t>(hex);
  // A value of 0 counts only if a "0" was written: "$0" is a number, a lone "$" is not.
  return value != 0 || text.find('0') != std::string_view::npos;
}

}  // namespace

std::int32_t ParseInteger(const std::string& text) { return ParseIntegerText<std::int32_t>(text); }

std::int32_t ParseNumber(const std::string& text) {
  // rfind with position 0 tests the prefix only. ParseInteger knows hex by its "$", so "0x10" is
  // passed on as "$10" and gives 16.
  if (text.rfind("0x", 0) == 0) return ParseInteger(ReplaceAll(text, "0x", "$"));
  if (text.rfind("0X", 0) == 0) return ParseInteger(ReplaceAll(text, "0X", "$"));
  return ParseInteger(text);
}

bool ReadNumber(std::string_view text, std::int32_t& value) {
  if (!text.empty() && text[0] == '$') return ReadHex(text, value);
  // The explicit std::string selects the other overload; passing the view on would call this
  // function again without end.
  return ReadNumber(std::string(text), value);
}

bool ReadNumber(const std::string& text, std::int32_t& value) {
  if (!text.empty() && text[0] == '$') return ReadHex(text, value);
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    value = ParseNumber(text);
    return true;
  }
  value = ParseInteger(text);
  // ParseInteger also gives 0 for text that is no number, so a zero is accepted only when the text
  // itself starts with "0": "0" passes, "abc" does not.
  return value != 0 || (!text.empty() && text[0] == '0') ||
         (!text.empty() && text[0] == '$' && text.find('0') != std::string::npos);
}

bool IsNumber(const std::string& text) {
  if (ParseInteger(text) != 0) return true;
  if (!text.empty() && text[0] == '0') return true;
  return !text.empty() && text[0] == '$' && text.find('0') != std::string::npos;
}

std::string Unescape(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      // The run up to the next backslash is copied at once.
      const std::size_t next = std::min(text.find('\\', i), text.size());
      result.append(text, i, next - i);
      // One short of the backslash, because the loop's own increment then lands on it, or on the
      // end of the text.
      i = next - 1;
      continue;
    }
    if (++i == text.size()) break;
    switch (text[i]) {
      // Puts a real zero byte into the result, so its length has to come from size(), not from a
      // search for a terminator.
      case '0': result.push_back('\0'); break;
      case 'a': result.push_back('\a'); break;
      case 'b': result.push_back('\b'); break;
      case 't': result.push_back('\t'); break;
      case 'n': result.push_back('\n'); break;
      case 'r': result.push_back('\r'); break;
      default: result.push_back(text[i]); break;
    }
  }
  return result;
}

}  // namespace velkorn
