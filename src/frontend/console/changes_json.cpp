// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/console/changes_json.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "frontend/console/json_text.h"

namespace velkorn::cli {

namespace {

// Most characters a number of the document takes, with its separator.
constexpr std::size_t NumberChars = 24;

// Writes the document through a small buffer of its own into a text whose
// room was reserved beforehand: a run of 200,000 patches has as many
// changes, and appending them piece by piece to a growing text cost more
// than comparing the images.
class TDocumentWriter {
 public:
  explicit TDocumentWriter(std::string& document) : text(document) {}
  ~TDocumentWriter() { Flush(); }
  TDocumentWriter(const TDocumentWriter&) = delete;
  TDocumentWriter& operator=(const TDocumentWriter&) = delete;

  template <std::size_t N>
  void Add(const char (&piece)[N]) {
    Need(N - 1);
    std::memcpy(buffer + used, piece, N - 1);
    used += N - 1;
  }
  // Offsets and lines are 32-bit; their shorter division is half the cost.
  template <typename TNumber>
  void AddNumber(TNumber number) {
    Need(NumberChars);
    used = static_cast<std::size_t>(std::to_chars(buffer + used, buffer + BufferChars, number).ptr - buffer);
  }
  void AddHex(std::span<const std::uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    Add("\"");
    while (!bytes.empty()) {
      Need(2 * ChunkBytes);
      const std::size_t count = std::min(bytes.size(), ChunkBytes);
      for (const std::uint8_t byte : bytes.first(count)) {
        buffer[used++] = Digits[byte >> 4];
        buffer[used++] = Digits[byte & 15];
      }
      bytes = bytes.subspan(count);
    }
    Add("\"");
  }
  void AddNumbers(std::span<const std::int32_t> numbers) {
    Add("[");
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (i > 0) Add(", ");
      AddNumber(numbers[i]);
    }
    Add("]");
  }

 private:
  static constexpr std::size_t BufferChars = 16384;
  static constexpr std::size_t ChunkBytes = 1024;

  void Need(std::size_t chars) {
    if (BufferChars - used < chars) Flush();
  }
  void Flush() {
    text.append(buffer, used);
    used = 0;
  }

  std::string& text;
  char buffer[BufferChars];
  std::size_t used = 0;
};

std::string OrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

// The line of a file up to its changes, which holds the texts of its names.
std::string FileHead(const TFileChanges& file) {
  return "  {\"name\": " + JsonString(file.name) + ", \"readFrom\": " + OrNull(file.readFrom) +
         ", \"savedTo\": " + OrNull(file.savedTo) + ", \"executable\": " + (file.executable ? "true" : "false") +
         ", \"sizeBefore\": " + std::to_string(file.sizeBefore) + ", \"sizeAfter\": " +
         std::to_string(file.sizeAfter) + ", \"insertedBytes\": " + std::to_string(file.insertedBytes) +
         ", \"changes\": [";
}

// About the characters that AddFileRest writes, so that the text is
// allocated once.
std::size_t FileRestChars(const TFileChanges& file) {
  constexpr std::size_t RangeChars = 64;  // texts and offset of one change
  constexpr std::size_t LineChars = 8;    // a line number and its separator
  constexpr std::size_t TailChars = 256;  // from "\n  ]" to the closing brace
  return file.ranges.size() * RangeChars + 2 * (file.beforeBytes.size() + file.afterBytes.size()) +
         LineChars * (file.rangeLines.size() + file.relocationsAdded.size() + file.relocationsRemoved.size()) +
         TailChars;
}

void AddFileRest(TDocumentWriter& out, const TFileChanges& file) {
  for (std::size_t r = 0; r < file.ranges.size(); ++r) {
    if (r > 0) out.Add(",");
    out.Add("\n    {\"offset\": ");
    out.AddNumber(file.ranges[r].offset);
    out.Add(", \"old\": ");
    out.AddHex(file.Before(r));
    out.Add(", \"new\": ");
    out.AddHex(file.After(r));
    out.Add(", \"lines\": ");
    out.AddNumbers(file.Lines(r));
    out.Add("}");
  }
  if (!file.ranges.empty()) out.Add("\n  ");
  out.Add("]");
  out.Add(", \"relocationsAdded\": ");
  out.AddNumbers(file.relocationsAdded);
  out.Add(", \"relocationsRemoved\": ");
  out.AddNumbers(file.relocationsRemoved);
  out.Add(", \"droppedOverlay\": ");
  if (file.overlayBytes == 0) {
    out.Add("null");
  } else {
    out.Add("{\"fileOffset\": ");
    out.AddNumber(file.overlayOffset);
    out.Add(", \"bytes\": ");
    out.AddNumber(file.overlayBytes);
    out.Add("}");
  }
  out.Add("}");
}

}  // namespace

std::string FormatChanges(const std::vector<TFileChanges>& files) {
  std::string text = "{\"files\": [";
  std::size_t room = text.size();
  for (const TFileChanges& file : files) room += FileRestChars(file);
  text.reserve(room);
  for (std::size_t f = 0; f < files.size(); ++f) {
    text += f == 0 ? "\n" : ",\n";
    text += FileHead(files[f]);
    TDocumentWriter out(text);
    AddFileRest(out, files[f]);
  }
  text += files.empty() ? "]}\n" : "\n]}\n";
  return text;
}

}  // namespace velkorn::cli
