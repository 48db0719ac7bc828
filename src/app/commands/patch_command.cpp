// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "app/patcher.h"
#include "image/binary.h"
#include "script/parser.h"
#include "script/token.h"
#include "stream/format.h"
#include "stream/text.h"

// %PATCH: a list of values written one after another from an offset.

namespace velkorn {

namespace {

// True when `bytes` bytes starting at position lie inside an image of `size` bytes.
bool Inside(std::int32_t position, std::int32_t bytes, std::int32_t size) {
  return position >= 0 && std::int64_t{position} + bytes <= size;
}

}  // namespace

// Most values raise no message and no group is pending: nothing to do then.
void TPatcher::ProcessValueMessages() {
  if (messagelist && messagelist->empty() && (!binary || !binary->HasMessage())) return;
  ProcessMessages(binary.get(), parser->lineNumber);
}

// A raw offset in a file of a known release is likely meant for one release
// only; said once a run.
void TPatcher::WarnRawCommandWithoutVersion(const std::string& command) {
  if (exeversion.empty() || gotversion || warned_version) return;
  HandleIssue("WARNING: encountered raw " + command + " command without a %VERSION command at line " +
                  std::to_string(parser->lineNumber),
              TSeverity::Warning);
  warned_version = true;
}

// %PATCH $1A2B $12 $1234W $1234RW $0012ABCDL $1234ABCDRL "text" -1
int TPatcher::HandlePatch() {
  TPatchInfo patch;
  patch.firstline = parser->lineNumber;
  WarnRawCommandWithoutVersion("%PATCH");

  std::string offset_room;
  const std::string_view offset_token = parser->ReadTokenView(offset_room);
  // Turned into text only for a message: most commands have none.
  const std::int32_t line_number = parser->lineNumber;
  std::int32_t offset = 0;
  if (!ReadNumber(offset_token, offset)) {
    HandleIssue("ERROR: expected offset but found " + Quoted(std::string(offset_token)) +
                    " in %PATCH instruction at line " + std::to_string(line_number),
                TSeverity::Error);
    return 0;
  }
  warned_outofrange = false;
  patch.firstoff = offset;
  if (offset < 0 || (binary && offset >= binary->imagesize)) {
    HandleIssue("ERROR: illegal offset " + FormatHexDec(offset) + " in %PATCH command at line " +
                    std::to_string(line_number),
                TSeverity::Error);
    warned_outofrange = true;
  }
  if (!binary && !warned_patch) {
    HandleIssue("ERROR: encountered %PATCH instruction at line " + std::to_string(line_number) +
                    " before a file was opened",
                TSeverity::Error);
    warned_patch = true;
  }
  io_position = offset;

  bool any_value = false;
  // Number tokens are used in place; only a quoted value and the word that
  // ends the list go into `token`, where the next command expects its word.
  std::string_view text = parser->ReadTokenView(token);
  std::int32_t value = 0;
  for (;;) {
    const bool quoted = IsQuoted(text);
    if (!quoted && !ReadNumber(text, value)) break;
    any_value = true;
    patch.lastline = parser->lineNumber;
    if (!badversion) {
      if (quoted) {
        if (text.data() != token.data()) token.assign(text);
        PatchString();
      } else {
        PatchNumber(text, value);
      }
    }
    patch.lastoff = StepOffset(io_position, -1);
    text = parser->ReadTokenView(token);
  }
  if (text.data() != token.data()) token.assign(text);
  gotToken = true;
  if (any_value) AddPatch(patch);
  return 0;
}

int TPatcher::PatchString() {
  const std::string_view text =
      token.size() >= 2 ? std::string_view(token).substr(1, token.size() - 2) : std::string_view();
  if (binary) {
    for (const char c : text) {
      if (Inside(io_position, 1, binary->imagesize)) {
        binary->PatchByte(io_position, static_cast<std::uint8_t>(c));
        io_position = StepOffset(io_position, 1);
      } else if (!warned_outofrange) {
        HandleIssue("ERROR: trying to %PATCH out-of-range byte at offset " + FormatHexDec(io_position) +
                        " to '" + std::string(1, c) + "' at line " + std::to_string(parser->lineNumber),
                    TSeverity::Error);
        warned_outofrange = true;
      }
    }
  }
  ProcessValueMessages();
  return 0;
}

int TPatcher::PatchNumber() {
  const std::int32_t value = ParseNumber(token);
  // The shared token is left in capitals, as a caller may quote it.
  if (std::any_of(token.begin(), token.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    token = ToUpper(token);
  return PatchNumber(token, value);
}

int TPatcher::PatchNumber(std::string_view text, std::int32_t value) {
  // One pass tells both whether the token needs its capitals and whether it
  // asks for a relocation (in either case).
  bool lower = false;
  bool relocate = false;
  for (const char c : text) {
    lower = lower || (c >= 'a' && c <= 'z');
    relocate = relocate || c == 'R' || c == 'r';
  }
  std::string upper;
  if (lower) {
    upper = ToUpper(std::string(text));
    text = upper;
  }
  // Turned into text only for a message: most commands have none.
  const std::int32_t line_number = parser->lineNumber;
  if (relocate && binary && !binary->IsExecutable()) {
    HandleIssue(
        "WARNING: trying to use relocation for a non-executable file at line " + std::to_string(line_number),
        TSeverity::Warning);
    relocate = false;
  }

  const char suffix = text.empty() ? '\0' : text.back();
  std::int32_t bytes = 1;
  const char* kind = "byte";
  if (suffix == 'L') {
    bytes = 4;
    kind = "long";
  } else if (suffix == 'W') {
    bytes = 2;
    kind = "word";
    if (value > 65535 || value < 0) {
      HandleIssue("WARNING: trying to write " + FormatHexDec(value) + " as a word value at line " +
                      std::to_string(line_number),
                  TSeverity::Warning);
    }
  } else if (value > 255 || value < 0) {
    HandleIssue("WARNING: trying to write " + FormatHexDec(value) + " as a byte value at line " +
                    std::to_string(line_number),
                TSeverity::Warning);
  }

  if (binary) {
    if (!Inside(io_position, bytes, binary->imagesize)) {
      if (!warned_outofrange) {
        HandleIssue(std::string("ERROR: trying to patch out-of-range ") + kind + " at offset " +
                        FormatHexDec(io_position) + " to " + std::string(text) + " at line " +
                        std::to_string(line_number),
                    TSeverity::Error);
        warned_outofrange = true;
      }
    } else if (bytes == 4) {
      binary->PatchLong(io_position, static_cast<std::uint32_t>(value), relocate);
    } else if (bytes == 2) {
      binary->PatchWord(io_position, static_cast<std::uint16_t>(value & 0xFFFF), relocate);
    } else {
      binary->PatchByte(io_position, static_cast<std::uint8_t>(value & 0xFF));
    }
  }
  io_position = StepOffset(io_position, bytes);
  ProcessValueMessages();
  return 0;
}

}  // namespace velkorn
