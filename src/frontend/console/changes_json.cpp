// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/console/changes_json.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "stream/json_text.h"

namespace velkorn::cli {

namespace {

// Most characters a number of the document takes, with its separator.
constexpr std::size_t NumberChars = 24;

// Writes the document through a buffer of its own, handing it on in
// pieces. Each part of the document first reserves the characters it may
// take; the writes that follow check nothing. A run of 200,000 patches has
// as many changes, and appending them bit by bit to a growing text cost
// more than comparing the images.
class TDocumentWriter {
 public:
  explicit TDocumentWriter(const TChangesSink& document_sink) : sink(document_sink), buffer(MinBufferChars) {
    at = buffer.data();
  }
  TDocumentWriter(const TDocumentWriter&) = delete;
  TDocumentWriter& operator=(const TDocumentWriter&) = delete;

  void Reserve(std::size_t chars) {
    if (static_cast<std::size_t>(buffer.data() + buffer.size() - at) >= chars) return;
    Flush();
    if (chars > buffer.size()) {
      buffer.resize(chars);
      at = buffer.data();
    }
  }
  // Hands on what was written; false once the sink refused a piece.
  bool Flush() {
    if (at != buffer.data() && good)
      good = sink(std::string_view(buffer.data(), static_cast<std::size_t>(at - buffer.data())));
    at = buffer.data();
    return good;
  }
  void PutText(std::string_view text) {
    Reserve(text.size());
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  }

  template <std::size_t N>
  void Put(const char (&piece)[N]) {
    std::memcpy(at, piece, N - 1);
    at += N - 1;
  }
  void PutNumber(std::int64_t number) {
    auto value = static_cast<std::uint64_t>(number);
    if (number < 0) {
      *at++ = '-';
      value = 0 - value;
    }
    // Right-aligned in a scratch buffer, then copied whole: a copy of fixed
    // length costs no call, and the room reserved takes it.
    char digits[2 * MaxDigits];
    char* const end = digits + MaxDigits;
    // Offsets and lines fit in 32 bits, whose division is the cheaper one.
    const char* const start =
        value <= 0xFFFFFFFFu ? PutDigits(end, static_cast<std::uint32_t>(value)) : PutDigits(end, value);
    std::memcpy(at, start, MaxDigits);
    at += end - start;
  }
  void PutHex(std::span<const std::uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    *at++ = '"';
    for (const std::uint8_t byte : bytes) {
      at[0] = Digits[byte >> 4];
      at[1] = Digits[byte & 15];
      at += 2;
    }
    *at++ = '"';
  }
  void PutNumbers(std::span<const std::int32_t> numbers) {
    *at++ = '[';
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (i > 0) Put(", ");
      PutNumber(numbers[i]);
    }
    *at++ = ']';
  }

 private:
  static constexpr std::size_t MinBufferChars = 65536;
  static constexpr std::size_t MaxDigits = 20;

  // The decimal digits of value, two at a time, ending at end; returns
  // where they start.
  template <typename TUnsigned>
  static char* PutDigits(char* end, TUnsigned value) {
    static constexpr char Pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    while (value >= 100) {
      const auto pair = static_cast<std::size_t>(value % 100) * 2;
      value /= 100;
      *--end = Pairs[pair + 1];
      *--end = Pairs[pair];
    }
    if (value >= 10) {
      *--end = Pairs[static_cast<std::size_t>(value) * 2 + 1];
      *--end = Pairs[static_cast<std::size_t>(value) * 2];
    } else {
      *--end = static_cast<char>('0' + value);
    }
    return end;
  }

  const TChangesSink& sink;
  std::vector<char> buffer;
  char* at = nullptr;
  bool good = true;
};

// The characters a list of numbers may take.
std::size_t NumbersChars(std::size_t count) { return 2 + NumberChars * count; }
// The characters bytes in hex may take, with their quotes.
std::size_t HexChars(std::size_t bytes) { return 2 + 2 * bytes; }

// "NAME": "PATH" as UTF-8, null for no path; a path that is not UTF-8 also
// gets "NAMEHex" beside it with its exact bytes, so that a reader can still
// open the file.
std::string PathField(const std::string& name, const std::string& path) {
  std::string field = "\"" + name + "\": ";
  if (path.empty()) return field + "null";
  bool exact = true;
  field += JsonUtf8String(path, exact);
  if (!exact) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    field += ", \"" + name + "Hex\": \"";
    for (const char c : path) {
      const auto byte = static_cast<unsigned char>(c);
      field += Digits[byte >> 4];
      field += Digits[byte & 15];
    }
    field += '"';
  }
  return field;
}

// The line of a file up to its changes, which holds the texts of its names.
std::string FileHead(const TFileChanges& file) {
  return "  {\"name\": " + JsonString(file.name) + ", " + PathField("readFrom", file.readFrom) + ", " +
         PathField("savedTo", file.savedTo) + ", \"executable\": " + (file.executable ? "true" : "false") +
         ", \"sizeBefore\": " + std::to_string(file.sizeBefore) +
         ", \"sizeAfter\": " + std::to_string(file.sizeAfter) +
         ", \"insertedBytes\": " + std::to_string(file.insertedBytes) + ", \"changes\": [";
}

void AddFileRest(TDocumentWriter& out, const TFileChanges& file) {
  // The texts of one change and its offset.
  constexpr std::size_t ChangeChars = 64 + NumberChars;
  for (std::size_t r = 0; r < file.ranges.size(); ++r) {
    const std::span<const std::uint8_t> before = file.Before(r);
    const std::span<const std::uint8_t> after = file.After(r);
    const std::span<const std::int32_t> lines = file.Lines(r);
    out.Reserve(ChangeChars + HexChars(before.size()) + HexChars(after.size()) + NumbersChars(lines.size()));
    if (r > 0) out.Put(",");
    out.Put("\n    {\"offset\": ");
    out.PutNumber(file.ranges[r].offset);
    out.Put(", \"old\": ");
    out.PutHex(before);
    out.Put(", \"new\": ");
    out.PutHex(after);
    out.Put(", \"lines\": ");
    out.PutNumbers(lines);
    out.Put("}");
  }
  // From the end of the changes to the closing brace.
  constexpr std::size_t TailChars = 192;
  out.Reserve(TailChars + NumbersChars(file.relocationsAdded.size()) +
              NumbersChars(file.relocationsRemoved.size()));
  if (!file.ranges.empty()) out.Put("\n  ");
  out.Put("], \"relocationsAdded\": ");
  out.PutNumbers(file.relocationsAdded);
  out.Put(", \"relocationsRemoved\": ");
  out.PutNumbers(file.relocationsRemoved);
  out.Put(", \"droppedOverlay\": ");
  if (file.overlayBytes == 0) {
    out.Put("null");
  } else {
    out.Put("{\"fileOffset\": ");
    out.PutNumber(file.overlayOffset);
    out.Put(", \"bytes\": ");
    out.PutNumber(file.overlayBytes);
    out.Put("}");
  }
  out.Put("}");
}

}  // namespace

bool StreamChanges(const std::vector<TFileChanges>& files, const TChangesSink& sink) {
  TDocumentWriter out(sink);
  out.PutText("{\"files\": [");
  for (std::size_t f = 0; f < files.size(); ++f) {
    out.PutText(f == 0 ? "\n" : ",\n");
    out.PutText(FileHead(files[f]));
    AddFileRest(out, files[f]);
  }
  out.PutText(files.empty() ? "]}\n" : "\n]}\n");
  return out.Flush();
}

std::string FormatChanges(const std::vector<TFileChanges>& files) {
  std::string text;
  StreamChanges(files, [&text](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

}  // namespace velkorn::cli
