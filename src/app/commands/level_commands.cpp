// SPDX-License-Identifier: GPL-3.0-or-later
// Level text commands: level names, level entry texts and hints, written into
// the slots that the identified release's catalogue section describes.

#include <string>

#include "app/patcher.h"
#include "catalogue/ini_parser.h"
#include "image/binary.h"
#include "script/parser.h"
#include "script/token.h"
#include "stream/format.h"
#include "stream/text.h"

namespace velkorn {

namespace {

// Reads and drops the rest of a hint text, up to the next command.
void SkipTextLines(TParser& parser, bool& found) {
  while (!found && !parser.Done()) parser.GetTextLine(found);
}

}  // namespace

// Writes one byte of a level text at io_position when that lies inside the
// image (true; the caller moves on). Outside, the first such byte since the
// last %PATCH is reported and nothing is written.
bool TPatcher::PutLevelByte(std::uint8_t value, const std::string& shown) {
  if (io_position >= 0 && io_position < binary->imagesize) {
    binary->PatchByte(io_position, value);
    return true;
  }
  if (!warned_outofrange) {
    HandleIssue("ERROR: trying to patch out-of-range byte at offset " + FormatHexDec(io_position) + " to " +
                    shown + " at line " + std::to_string(parser->lineNumber),
                TSeverity::Error);
    warned_outofrange = true;
  }
  return false;
}

// %LEVEL.NAME 1 Border Village
// %LEVEL.ENTRY 1 Keen enters
//                the Border Village     -- lines joined by a line feed
int TPatcher::HandleLevelStringPatch(const std::string& kind) {
  const std::string command = "%LEVEL." + kind;
  TPatchInfo patch;
  patch.firstline = parser->lineNumber;
  token = parser->GetToken();
  if (!IsNumber(token)) {
    // The text stays unread; the dispatcher meets it as unhandled tokens.
    HandleIssue("ERROR: expected level number but found " + Quoted(token) + " in " + command +
                    " instruction at line " + std::to_string(parser->lineNumber),
                TSeverity::Error);
    return 0;
  }
  const std::int32_t level = ParseNumber(token);
  token = parser->GetText();
  if (badversion) return 0;
  if (!CheckCkpatchCommand(command)) return 0;

  const std::string index = "[" + std::to_string(level) + "]";
  const std::int32_t offset = ini->GetInt(inisection, ToLower(kind) + ".offset" + index, -1);
  if (offset < 0) {
    HandleIssue("ERROR: unsupported level number " + std::to_string(level) + " in " + command +
                    " instruction at line " + std::to_string(parser->lineNumber),
                TSeverity::Error);
    return 0;
  }
  io_position = offset;
  patch.firstoff = offset;
  const std::int32_t space = ini->GetInt(inisection, ToLower(kind) + ".maxsize" + index, 0);
  const auto length = static_cast<std::int32_t>(token.size());
  if (length >= space) {
    HandleIssue("ERROR: " + command + " text exceeds available space (" +
                    std::to_string(std::int64_t{length} + 1 - space) + " byte(s) too long) at line " +
                    std::to_string(parser->lineNumber) + ". Text is NOT patched!",
                TSeverity::Error);
    return 0;
  }
  for (const char c : token) {
    if (PutLevelByte(static_cast<std::uint8_t>(c), "'" + std::string(1, c) + "'")) ++io_position;
  }
  // io_position stays on the terminating zero.
  PutLevelByte(0, "0");
  // Image messages (a byte patched twice) belong under the command's line.
  ProcessMessages(binary.get(), patch.firstline);
  patch.lastline = parser->lastline;
  patch.lastoff = io_position;
  AddPatch(patch);
  return 0;
}

// %LEVEL.HINT 11 First line      -- one script line per hint line; each is
//                Second line     -- padded with blanks to its width and
//                                -- followed by a line feed and a zero
int TPatcher::HandleVorticonsHintPatch() {
  TPatchInfo patch;
  patch.firstline = parser->lineNumber;
  token = parser->GetToken();
  if (!IsNumber(token)) {
    HandleIssue("ERROR: expected level number but found " + Quoted(token) +
                    " in %LEVEL.HINT instruction at line " + std::to_string(parser->lineNumber),
                TSeverity::Error);
    return 0;
  }
  const std::int32_t level = ParseNumber(token);
  bool found = false;
  if (badversion || !CheckCkpatchCommand("%LEVEL.HINT")) {
    SkipTextLines(*parser, found);
    return 0;
  }
  const std::string hint = "hint[" + std::to_string(level) + "]";
  const std::int32_t count = CatalogueCount(inisection, hint + ".lines");
  if (count <= 0) {
    HandleIssue("ERROR: unsupported level number " + std::to_string(level) +
                    " in %LEVEL.HINT instruction at line " + std::to_string(parser->lineNumber),
                TSeverity::Error);
    SkipTextLines(*parser, found);
    return 0;
  }

  // Blank lines before the first text line are not hint lines.
  std::string text;
  while (!found && !parser->Done()) {
    text = parser->GetTextLine(found);
    if (!text.empty()) break;
  }
  bool written = false;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string index = "[" + std::to_string(i) + "]";
    const std::int32_t offset = ini->GetInt(inisection, hint + ".offset" + index, -1);
    const std::int32_t width = ini->GetInt(inisection, hint + ".maxsize" + index, 0);
    const auto length = static_cast<std::int32_t>(text.size());
    if (offset < 0) {
      HandleIssue("ERROR: bad or missing offset definition for %LEVEL.HINT " + std::to_string(level) +
                      " line " + std::to_string(i),
                  TSeverity::Error);
    } else if (length > width) {
      HandleIssue("ERROR: %LEVEL.HINT text exceeds available space for string number " + std::to_string(i) +
                      " (" + std::to_string(std::int64_t{length} - width) + " Byte(s) too long) at line " +
                      std::to_string(parser->lineNumber) + ". Text is NOT patched!",
                  TSeverity::Error);
    } else {
      io_position = offset;
      if (!written) patch.firstoff = offset;
      written = true;
      for (std::int32_t j = 0; j < width; ++j) {
        const char c = j < length ? text[static_cast<std::size_t>(j)] : ' ';
        // Outside the image the position stays, so every further byte would
        // miss too, without a row: a catalogue width of 2^31 is not walked.
        if (!PutLevelByte(static_cast<std::uint8_t>(c), "'" + std::string(1, c) + "'")) break;
        ++io_position;
      }
      PutLevelByte(10, "10");
      io_position = StepOffset(io_position, 1);
      PutLevelByte(0, "0");
      ProcessMessages(binary.get(), patch.firstline);
      patch.lastline = parser->lastline;
      patch.lastoff = io_position;
    }
    // From here on blank lines count: they become all-blank hint lines.
    text = found ? std::string() : parser->GetTextLine(found);
  }
  // Lines beyond the hint's line count are dropped.
  SkipTextLines(*parser, found);
  if (written) AddPatch(patch);
  return 0;
}

}  // namespace velkorn
