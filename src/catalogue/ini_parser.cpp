// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/ini_parser.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "catalogue/private/ini_float.h"
#include "platform/atomic_write.h"
#include "platform/line_reader.h"
#include "platform/stream.h"
#include "stream/text.h"

namespace velkorn {

namespace {

// The value of a key as `parse` reads it. A missing or empty key gives the
// default, which a parser that adds what it is asked for also stores.
template <typename TValue, typename TParse>
TValue GetNumber(TIniParser& ini, const std::string& section, const std::string& key, TValue default_value,
                 TParse parse, int (TIniParser::*set)(const std::string&, const std::string&, TValue)) {
  // Asking with an empty default makes a missing key and an empty value look alike. With _add set,
  // this call already stores an empty value for a missing key, and the setter below then
  // overwrites it with the default.
  const std::string text = ini.GetString(section, key, "");
  if (!text.empty()) return parse(text);
  if (ini._add) (ini.*set)(section, key, default_value);
  return default_value;
}

}  // namespace

const TKeyMap::TMap& TKeyMap::Keys() const {
  // One shared empty map, so that begin() and end(), which call this separately, return iterators
  // of the same container.
  static const TMap none;
  return keys ? keys->map : none;
}

// Write through the reference at once: a write made after a later Lines() call would leave the
// cached text stale, and one made after this map is copied would show in the copy too.
std::string& TKeyMap::operator[](const std::string& key) {
  if (!keys) {
    keys = std::make_shared<TKeys>();
  } else if (keys.use_count() > 1) {
    // Only the map is taken over. The cached lines stay with the other copies, for whose unchanged
    // keys they still hold.
    auto own = std::make_shared<TKeys>();
    own->map = keys->map;
    keys = std::move(own);
  }
  // The value can change through the reference returned.
  keys->linesMade = false;
  return keys->map[key];
}

// Keys lower-cased and padded to the longest key of the section, CR LF ends.
const std::string& TKeyMap::Lines() const {
  static const std::string none;
  if (!keys) return none;
  if (keys->linesMade) return keys->lines;
  // The cache lives in the object that copies share, so this const method writes shared state;
  // calls from several threads need a lock outside.
  std::string& lines = keys->lines;
  lines.clear();
  std::size_t width = 0;
  // With the keys A and NAME the width is 4, so A gets three blanks of padding and both equals
  // signs stand in one column.
  for (const auto& entry : keys->map) width = std::max(width, entry.first.size());
  for (const auto& [key, value] : keys->map) {
    lines.append(ToLowerLatin1(key))
        .append(width - key.size(), ' ')
        .append(" = ")
        .append(value)
        .append("\r\n");
  }
  keys->linesMade = true;
  return lines;
}

int TIniParser::Init() {
  // A new map instead of clearing the old one, which other copies of the parser may still hold.
  // _add keeps its setting.
  SectionMap = std::make_shared<std::map<std::string, TKeyMap>>();
  Modified = false;
  return 0;
}

// Names are stored upper-cased and the look-ups upper-case theirs the same way, which is what
// makes them case-insensitive. Modified is set even when the value stays the same.
int TIniParser::SetIniValue(const std::string& section, const std::string& key, const std::string& value) {
  if (!SectionMap) {
    SectionMap = std::make_shared<std::map<std::string, TKeyMap>>();
  } else if (SectionMap.use_count() > 1) {
    // Copies share their content until one of them writes.
    SectionMap = std::make_shared<std::map<std::string, TKeyMap>>(*SectionMap);
  }
  (*SectionMap)[ToUpperLatin1(section)][ToUpperLatin1(key)] = value;
  Modified = true;
  return 0;
}

// The default is for a missing key only. A key stored with an empty value returns that empty text,
// unlike the numeric getters, which treat it as missing.
std::string TIniParser::GetIniValue(const std::string& section, const std::string& key,
                                    const std::string& default_value) const {
  if (!SectionMap) return default_value;
  const auto found_section = SectionMap->find(ToUpperLatin1(section));
  if (found_section == SectionMap->end()) return default_value;
  const auto found_key = found_section->second.find(ToUpperLatin1(key));
  return found_key == found_section->second.end() ? default_value : found_key->second;
}

// [ ck4::1.4 ]
// EgaHead.Offset = $21080
int TIniParser::LoadIniFile(const std::string& source, bool clear) {
  if (!SectionMap) clear = true;
  // Runs before the source is opened: when opening fails, the old content is already gone and the
  // result is still 0.
  if (clear) Init();
  const TStreamPtr in = OpenStream(source, TOpenMode::Read);
  if (!in) return 0;
  std::string section;
  std::string raw;
  TLineReader lines(in);
  while (lines.ReadLine(raw)) {
    const std::string line = TrimBlanks(raw);
    if (line.empty()) continue;
    if (line[0] == '[') {
      // A header without "]" is not a header: the section stays as it was.
      const std::size_t close = line.find(']');
      // "[ ck4::1.4 ]" has its bracket at index 11, so ten characters are taken and trimmed,
      // giving "CK4::1.4". An empty name, as in "[]", makes the lines below it be skipped until
      // the next header.
      if (close != std::string::npos) section = ToUpperLatin1(TrimBlanks(line.substr(1, close - 1)));
      continue;
    }
    if (line[0] == ';' || section.empty()) continue;
    // The first equals sign splits the line, so "a = b=c" gives the value "b=c". A semicolon
    // starts a comment only at the start of a line; later ones stay in the value.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // A key that is repeated, or already present from an earlier load, takes the latest value.
    // Loading any key this way also sets Modified.
    SetIniValue(section, TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1)));
  }
  in->Close();
  return 0;
}

std::string TIniParser::FormatIniText() const {
  std::string text;
  if (!SectionMap) return text;
  // The lines of the sections that copies share are made once: the whole
  // catalogue is some 2000 lines.
  std::size_t bytes = 0;
  // The 6 counts the two brackets, the CR LF after the header and the CR LF of the blank line that
  // closes the section. Lines() builds its text here, and the second loop only copies it.
  for (const auto& [section, keys] : *SectionMap) bytes += section.size() + 6 + keys.Lines().size();
  text.reserve(bytes);
  for (const auto& [section, keys] : *SectionMap) {
    text.append("[").append(section).append("]\r\n").append(keys.Lines()).append("\r\n");
  }
  return text;
}

int TIniParser::SaveIniFile(const std::string& destination) {
  // Through a temporary file beside the destination, so a failed write never
  // leaves half a catalogue in place of a good one.
  if (WriteFileAtomically(destination, FormatIniText())) Modified = false;
  return 0;
}

// Values of the other parser win over those here. Two parsers may share one map: the first
// SetIniValue then gives this one its own, leaving the map being walked untouched.
int TIniParser::Merge(const TIniParser* other) {
  if (!other || !other->SectionMap) return 0;
  for (const auto& [section, keys] : *other->SectionMap) {
    for (const auto& [key, value] : keys) SetIniValue(section, key, value);
  }
  return 0;
}

std::vector<std::string> TIniParser::GetSections() const {
  std::vector<std::string> names;
  if (!SectionMap) return names;
  names.reserve(SectionMap->size());
  for (const auto& entry : *SectionMap) names.push_back(entry.first);
  return names;
}

bool TIniParser::SectionExists(const std::string& section) const {
  return SectionMap && SectionMap->count(ToUpperLatin1(section)) != 0;
}

// True for a key with an empty value as well, so GetString with _add set does not replace such a
// value by the default.
bool TIniParser::KeyExists(const std::string& section, const std::string& key) const {
  if (!SectionMap) return false;
  const auto found = SectionMap->find(ToUpperLatin1(section));
  return found != SectionMap->end() && found->second.count(ToUpperLatin1(key)) != 0;
}

std::string TIniParser::GetString(const std::string& section, const std::string& key,
                                  const std::string& default_value) {
  // Stored before the read, so the look-up below finds the default as an ordinary value.
  if (_add && !KeyExists(section, key)) SetString(section, key, default_value);
  return GetIniValue(section, key, default_value);
}

int TIniParser::SetString(const std::string& section, const std::string& key, const std::string& value) {
  return SetIniValue(section, key, value);
}

std::int32_t TIniParser::GetInt(const std::string& section, const std::string& key,
                                std::int32_t default_value) {
  return GetNumber(*this, section, key, default_value, ParseIntegerText<std::int32_t>, &TIniParser::SetInt);
}

std::string TIniParser::GetString(const std::string& section, const std::string& key,
                                  const std::string& default_value) const {
  return GetIniValue(section, key, default_value);
}

std::int32_t TIniParser::GetInt(const std::string& section, const std::string& key,
                                std::int32_t default_value) const {
  // Empty text serves as the mark for a missing key, so a key with no value gives the default too.
  const std::string text = GetIniValue(section, key, "");
  return text.empty() ? default_value : ParseIntegerText<std::int32_t>(text);
}

int TIniParser::SetInt(const std::string& section, const std::string& key, std::int32_t value) {
  return SetIniValue(section, key, std::to_string(value));
}

std::int64_t TIniParser::GetLong(const std::string& section, const std::string& key,
                                 std::int64_t default_value) {
  return GetNumber(*this, section, key, default_value, ParseIntegerText<std::int64_t>, &TIniParser::SetLong);
}

int TIniParser::SetLong(const std::string& section, const std::string& key, std::int64_t value) {
  return SetIniValue(section, key, std::to_string(value));
}

// Only empty text leads to the default. Text that is present but not a number, such as "speed",
// gives 0 from ParseIniFloat.
float TIniParser::GetFloat(const std::string& section, const std::string& key, float default_value) {
  return GetNumber(*this, section, key, default_value, ParseIniFloat, &TIniParser::SetFloat);
}

int TIniParser::SetFloat(const std::string& section, const std::string& key, float value) {
  return SetIniValue(section, key, FormatIniFloat(value));
}

double TIniParser::GetDouble(const std::string& section, const std::string& key, double default_value) {
  return GetNumber(*this, section, key, default_value, ParseIniDouble, &TIniParser::SetDouble);
}

// The shortest exact text is stored, so the value survives a round trip. std::to_string has six
// decimals and would turn 1e-7 into "0.000000".
int TIniParser::SetDouble(const std::string& section, const std::string& key, double value) {
  return SetIniValue(section, key, FormatIniDouble(value));
}

}  // namespace velkorn
