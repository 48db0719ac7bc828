// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// INI text in memory: sections of key = value lines, looked up
// case-insensitively with a default supplied by the caller. Lines it cannot
// use are skipped silently.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velkorn {

// The keys of one section, in ascending order, as a read-only map. Copies
// share them until one of them writes: a copy of the whole catalogue costs
// one entry per section, and merging a small patcher.ini over it copies only
// the sections that file changes. The section's lines of INI text are made
// once for the keys that copies share.
class TKeyMap {
 public:
  using TMap = std::map<std::string, std::string>;
  using value_type = TMap::value_type;
  using const_iterator = TMap::const_iterator;
  using iterator = const_iterator;

  const_iterator begin() const { return Keys().begin(); }
  const_iterator end() const { return Keys().end(); }
  const_iterator find(const std::string& key) const { return Keys().find(key); }
  std::size_t count(const std::string& key) const { return Keys().count(key); }
  std::size_t size() const { return Keys().size(); }
  bool empty() const { return Keys().empty(); }
  const std::string& at(const std::string& key) const { return Keys().at(key); }
  // The key's value, made empty when missing; the keys become this copy's
  // own first.
  std::string& operator[](const std::string& key);
  bool operator==(const TKeyMap& other) const { return Keys() == other.Keys(); }
  // The "key = value" lines of the section as TIniParser::FormatIniText
  // writes them.
  const std::string& Lines() const;

 private:
  struct TKeys {
    TMap map;
    mutable std::string lines;
    mutable bool linesMade = false;
  };
  const TMap& Keys() const;
  std::shared_ptr<TKeys> keys;
};

class TIniParser {
 public:
  int Init();
  int SetIniValue(const std::string& section, const std::string& key, const std::string& value);
  std::string GetIniValue(const std::string& section, const std::string& key,
                          const std::string& default_value) const;
  // Reads a path or an "incbin::NAME" resource into the existing content;
  // with clear set (or no content yet) the content is emptied first.
  int LoadIniFile(const std::string& source, bool clear);
  // Replaces the destination only when every byte was written.
  int SaveIniFile(const std::string& destination);
  // The text SaveIniFile writes: sections and keys in ascending order, keys
  // lower-cased and padded to the longest key of their section, CR LF ends.
  std::string FormatIniText() const;
  int Merge(const TIniParser* other);
  std::vector<std::string> GetSections() const;
  bool SectionExists(const std::string& section) const;
  bool KeyExists(const std::string& section, const std::string& key) const;
  std::string GetString(const std::string& section, const std::string& key, const std::string& default_value);
  int SetString(const std::string& section, const std::string& key, const std::string& value);
  std::int32_t GetInt(const std::string& section, const std::string& key, std::int32_t default_value);
  // The same look-ups through a const parser only read: with _add set, the
  // default is not stored then.
  std::string GetString(const std::string& section, const std::string& key,
                        const std::string& default_value) const;
  std::int32_t GetInt(const std::string& section, const std::string& key, std::int32_t default_value) const;
  int SetInt(const std::string& section, const std::string& key, std::int32_t value);
  std::int64_t GetLong(const std::string& section, const std::string& key, std::int64_t default_value);
  int SetLong(const std::string& section, const std::string& key, std::int64_t value);
  float GetFloat(const std::string& section, const std::string& key, float default_value);
  int SetFloat(const std::string& section, const std::string& key, float value);
  double GetDouble(const std::string& section, const std::string& key, double default_value);
  int SetDouble(const std::string& section, const std::string& key, double value);

  // Shared by copies of the parser until one of them writes (SetIniValue
  // takes a copy of its own first, sharing the sections it does not
  // change); read it, do not write it directly.
  std::shared_ptr<std::map<std::string, TKeyMap>> SectionMap;
  bool _add = false;
  bool Modified = false;
};

}  // namespace velkorn
