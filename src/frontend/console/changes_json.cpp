// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/console/changes_json.h"

#include <cstdint>

#include "stream/json_text.h"

namespace velkorn::cli {

namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text = "\"";
  for (const std::uint8_t byte : bytes) {
    text += Digits[byte >> 4];
    text += Digits[byte & 15];
  }
  return text + "\"";
}

std::string OrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

std::string Lines(const std::vector<std::int32_t>& lines) {
  std::string text = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
  return text + "]";
}

}  // namespace

std::string FormatChanges(const std::vector<TFileChanges>& files) {
  std::string text = "{\"files\": [";
  for (std::size_t f = 0; f < files.size(); ++f) {
    const TFileChanges& file = files[f];
    text += f == 0 ? "\n" : ",\n";
    text += "  {\"name\": " + JsonString(file.name) + ", \"readFrom\": " + OrNull(file.readFrom) +
            ", \"savedTo\": " + OrNull(file.savedTo) +
            ", \"executable\": " + (file.executable ? "true" : "false") +
            ", \"sizeBefore\": " + std::to_string(file.sizeBefore) +
            ", \"sizeAfter\": " + std::to_string(file.sizeAfter) +
            ", \"insertedBytes\": " + std::to_string(file.insertedBytes) + ", \"changes\": [";
    for (std::size_t r = 0; r < file.ranges.size(); ++r) {
      const TChangedRange& range = file.ranges[r];
      text += r == 0 ? "\n" : ",\n";
      text += "    {\"offset\": " + std::to_string(range.offset) + ", \"old\": " + Hex(range.before) +
              ", \"new\": " + Hex(range.after) + ", \"lines\": " + Lines(range.lines) + "}";
    }
    text += file.ranges.empty() ? "]}" : "\n  ]}";
  }
  text += files.empty() ? "]}\n" : "\n]}\n";
  return text;
}

}  // namespace velkorn::cli
