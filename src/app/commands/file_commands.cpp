// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/patcher.h"
#include "catalogue/catalogue.h"
#include "catalogue/dos_path.h"
#include "image/dump.h"
#include "image/executable.h"
#include "platform/atomic_write.h"
#include "platform/filesystem.h"
#include "platform/stream.h"
#include "script/parser.h"
#include "script/token.h"
#include "stream/format.h"
#include "stream/text.h"

// File commands: choosing the current file, copying files into it,
// inserting paragraphs into an executable, and dumping parts of it.

namespace velkorn {

namespace {

// %NEWPARAS counts stop below 0xA000 paragraphs, the start of video memory.
constexpr std::int32_t ParagraphLimit = 0xA000;
constexpr std::int64_t CopyChunkBytes = 64 * 1024;

}  // namespace

// %FILE "GAMEMAPS.CK4" 12345      -- a data file of exactly 12345 bytes
// %EXEFILE KEEN4E.EXE -1          -- an executable of any size
int TPatcher::FileCommand(bool executable) {
  warned_patch = true;
  FinishBinary(false);
  const std::string name = parser->GetToken();
  const std::int32_t size = ParseNumber(parser->GetToken());
  OpenBinary(name, size, executable ? TTargetMode::Executable : TTargetMode::DataFile, false, "");
  return 0;
}

bool TPatcher::CheckFileOpen(const std::string& command, bool executable_required) {
  const std::string line = std::to_string(ScriptLine());
  if (executable_required && !(binary && binary->IsExecutable())) {
    HandleIssue("ERROR: encountered " + command + " command at line " + line +
                    " before an executable file was opened",
                TSeverity::Error);
    return false;
  }
  if (!binary) {
    HandleIssue("ERROR: encountered " + command + " command at line " + line + " before a file was opened",
                TSeverity::Error);
    return false;
  }
  return true;
}

int TPatcher::PatchFile(const std::string& name, const std::string& command, std::int32_t line,
                        std::int32_t seek, std::int32_t length, std::int32_t max_size,
                        std::int32_t alt_size) {
  if (!binary) return 0;
  // Its rows belong to the line its texts name, not to the next command's,
  // which the tokenizer may have reached already.
  commandLine = line;
  struct TClearOnReturn {
    std::int32_t& kept;
    ~TClearOnReturn() { kept = 0; }
  } const clear_on_return{commandLine};
  const std::string line_text = std::to_string(line);
  const std::string path = FindPatchSource(name);
  if (path.empty()) {
    HandleIssue("ERROR: user aborted %" + command + " " + name + " instruction at line " + line_text,
                TSeverity::Error);
    return 0;
  }
  const TStreamPtr source = OpenStream(path, TOpenMode::Read);
  if (!source) {
    HandleIssue("ERROR: cannot open file " + path + " %" + command + " instruction at line " + line_text,
                TSeverity::Error);
    return 0;
  }
  toolkit.FileRead(path);
  HandleIssue("Processing %" + command + " command with URL " + Quoted(DosForm(path)), TSeverity::Note);

  // A seek at or past the end leaves nothing to copy, not a negative amount.
  const std::int64_t available = std::max<std::int64_t>(0, source->Size() - seek);
  const std::int64_t count = PatchSourceAmount(name, available, length, max_size, alt_size);
  CopyIntoImage(source, seek, count,
                "ERROR: trying to patch out-of-range byte in %" + command + " " + Quoted(name) + " at line " +
                    line_text + ". Instruction aborted.");
  ProcessMessages(binary.get(), line);
  source->Close();
  return 0;
}

// As written, next to the script, then the same two written on DOS; the
// user is asked only when none of them exists.
std::string TPatcher::FindPatchSource(const std::string& name) {
  for (const std::string& candidate : {name, workdir + name}) {
    if (IsFile(candidate)) return candidate;
  }
  for (const std::string& candidate : {name, workdir + name}) {
    std::string path = FindFileIgnoringCase(candidate);
    if (!path.empty()) return path;
  }
  return toolkit.RequestFile({TRequestKind::OpenSource,
                              "Open " + Quoted(name) + " for patching into " +
                                  Quoted(StripExtension(StripDirectory(io_name))) + " ...",
                              "", AbsolutePath(HostSeparators(name)), NotFoundText(name)});
}

// The length asked for (-1: all that is available), cut to what the source
// has, then held to the size of the place it goes to: a source shorter than
// the place is only reported (unless it has the alternative size), a longer
// one is cut.
std::int64_t TPatcher::PatchSourceAmount(const std::string& name, std::int64_t available, std::int32_t length,
                                         std::int32_t max_size, std::int32_t alt_size) {
  std::int64_t count = length;
  bool warned_short = false;
  if (count == -1) {
    count = available;
  } else if (count > available) {
    HandleIssue("WARNING: " + name + " is " + std::to_string(count - available) + " byte(s) too short!",
                TSeverity::Warning);
    count = available;
    warned_short = true;
  }
  if (max_size != -1 && count != alt_size && count != max_size) {
    if (count < max_size) {
      const bool alternative_fits = alt_size >= 0 && count >= alt_size;
      if (!alternative_fits && !warned_short) {
        HandleIssue("WARNING: " + name + " is " + std::to_string(max_size - count) + " byte(s) too short!",
                    TSeverity::Warning);
      }
    } else {
      HandleIssue("WARNING: " + name + " is " + std::to_string(count - max_size) +
                      " byte(s) too long! Skipping the bytes at the end.",
                  TSeverity::Warning);
      count = max_size;
    }
  }
  return count;
}

// Copies count bytes from the source at seek to the image at io_position,
// which moves on with every byte; stops with the error at the image's end.
void TPatcher::CopyIntoImage(const TStreamPtr& source, std::int32_t seek, std::int64_t count,
                             const std::string& out_of_range_error) {
  // A negative count, which only a caller can pass, copies up to the end.
  const bool limited = count >= 0;
  if (count == 0 || source->Seek(seek) != seek) return;
  std::vector<std::uint8_t> chunk(
      static_cast<std::size_t>(limited ? std::min(count, CopyChunkBytes) : CopyChunkBytes));
  for (;;) {
    const auto want = static_cast<std::int64_t>(chunk.size());
    const std::int64_t got = source->Read(chunk.data(), limited ? std::min(count, want) : want);
    if (got <= 0) return;
    for (std::int64_t k = 0; k < got; ++k) {
      if (io_position < 0 || io_position >= binary->imagesize) {
        HandleIssue(out_of_range_error, TSeverity::Error);
        return;
      }
      binary->PatchByte(io_position, chunk[static_cast<std::size_t>(k)]);
      ++io_position;
      if (limited && --count == 0) return;
    }
  }
}

// %PATCHFILE $1F040 "NAMES.BIN"            -- the whole file from offset $1F040
// %PATCHFILE $1F040 "NAMES.BIN" 16 32      -- 32 bytes of it from its byte 16
void TPatcher::PatchFileCommand() {
  TPatchInfo patch;
  patch.firstline = parser->lineNumber;
  if (!binary && !warned_patch) {
    HandleIssue("ERROR: encountered %PATCHFILE instruction at line " + std::to_string(parser->lineNumber) +
                    " before a file was opened",
                TSeverity::Error);
    warned_patch = true;
  }
  WarnRawCommandWithoutVersion("%PATCHFILE");

  const std::string offset_token = parser->GetToken();
  if (!IsNumber(offset_token)) {
    HandleIssue("ERROR: expected offset but found " + Quoted(offset_token) +
                    " in %PATCHFILE instruction at line " + std::to_string(parser->lineNumber),
                TSeverity::Error);
    return;
  }
  io_position = ParseNumber(offset_token);
  patch.firstoff = io_position;
  std::int32_t seek = 0;
  std::int32_t length = -1;

  const std::string source = parser->GetToken();
  std::int32_t line = parser->lineNumber;
  // The seek and the length are optional, in that order: a token that is no
  // number belongs to the next command.
  enum class TOptional { Absent, Read, Illegal };
  const auto read_optional = [&](const char* what, std::int32_t& value) {
    token = parser->GetToken();
    if (!IsNumber(token)) {
      gotToken = true;
      return TOptional::Absent;
    }
    line = parser->lineNumber;
    value = ParseNumber(token);
    if (value >= 0) return TOptional::Read;
    HandleIssue("ERROR: illegal " + std::string(what) + " value " + FormatHexDec(value) +
                    " in %PATCHFILE command at line " + std::to_string(parser->lineNumber),
                TSeverity::Error);
    return TOptional::Illegal;
  };
  TOptional read = read_optional("seek", seek);
  if (read == TOptional::Read) read = read_optional("length", length);
  if (read == TOptional::Illegal) return;
  if (badversion) return;

  PatchFile(WithoutQuotes(source), "PATCHFILE", line, seek, length, -1, -1);
  if (io_position != patch.firstoff) {
    patch.lastoff = io_position - 1;
    patch.lastline = line;
    AddPatch(patch);
  }
}

// %NEWPARAS 2   -- 32 zero bytes in front of the load image
void TPatcher::NewParasCommand() {
  const std::string count_token = parser->GetToken();
  const std::string line = std::to_string(parser->lineNumber);
  const std::string aborted = "\nPatching " + Quoted(io_name) + " aborted.";
  if (!IsNumber(count_token)) {
    HandleIssue("ERROR: expected size but found " + Quoted(count_token) +
                    " in %NEWPARAS instruction at line " + line + aborted,
                TSeverity::Error);
    EndFile(TFileEnd::Abandoned);
    return;
  }
  const std::int32_t count = ParseNumber(count_token);
  if (count <= 0 || count >= ParagraphLimit) {
    HandleIssue("ERROR: illegal size value " + FormatHexDec(count) + " in %NEWPARAS instruction at line " +
                    line + aborted,
                TSeverity::Error);
    EndFile(TFileEnd::Abandoned);
    return;
  }
  if (!binary) {
    if (!warned_patch) {
      HandleIssue("ERROR: encountered %NEWPARAS instruction at line " + line + " before a file was opened",
                  TSeverity::Error);
    }
    return;
  }
  TExecutable* const executable = binary->AsExecutable();
  if (!executable) {
    HandleIssue("ERROR: trying to use %NEWPARAS instruction for a non-executable file at line " + line,
                TSeverity::Error);
    return;
  }
  const bool failed = executable->InsertParagraphs(static_cast<std::uint16_t>(count));
  ProcessMessages(binary.get(), parser->lineNumber);
  if (failed) {
    FlushMessages();
    HandleIssue("ERROR: Cannot insert paragraphs. Patching " + Quoted(io_name) + " aborted at line " + line,
                TSeverity::Error);
    EndFile(TFileEnd::Abandoned);
    return;
  }
  // Everything in the load image moved up, the patched ranges with it.
  const std::int32_t moved = count * ParagraphBytes;
  if (origin) origin->insertedBytes += moved;
  for (TPatchInfo& patch : PatchList) {
    patch.firstoff = StepOffset(patch.firstoff, moved);
    patch.lastoff = StepOffset(patch.lastoff, moved);
  }
}

// %DUMPBASE $0800   -- relocated words in dumps as if loaded at segment $0800
void TPatcher::DumpBaseCommand() {
  if (!binary) return;
  token = parser->GetToken();
  if (IsNumber(token)) {
    dumpBase = ParseInteger(token);
  } else {
    HandleIssue("ERROR: expected number but found " + Quoted(token), TSeverity::Error);
    gotToken = true;
  }
}

// %DUMP "LEVELS.BIN" $1F040 $300   -- $300 bytes from $1F040 into a file
void TPatcher::DumpCommand() {
  const std::string target = parser->GetToken();
  std::int32_t offset = 0;
  std::int32_t length = -1;
  bool skipped = badversion;
  token = parser->GetToken();
  if (!IsNumber(token)) {
    gotToken = true;
  } else {
    offset = ParseNumber(token);
    if (offset < 0 || (binary && offset >= binary->imagesize)) {
      HandleIssue("ERROR: illegal offset value " + FormatHexDec(offset) + " in %DUMP command at line " +
                      std::to_string(parser->lineNumber),
                  TSeverity::Error);
      skipped = true;
    }
    token = parser->GetToken();
    if (!IsNumber(token)) {
      gotToken = true;
    } else {
      length = ParseNumber(token);
      if (length < 0 || (binary && std::int64_t{offset} + length > binary->imagesize)) {
        HandleIssue("ERROR: illegal length value " + FormatHexDec(length) + " in %DUMP command at line " +
                        std::to_string(parser->lineNumber),
                    TSeverity::Error);
        skipped = true;
      }
    }
  }
  if (!binary || skipped) return;

  const std::string path = toolkit.RequestFile({TRequestKind::SaveDump, "Dump " + target + " as ...", "",
                                                workdir + HostSeparators(WithoutQuotes(target)), ""});
  if (path.empty()) return;
  if (length == -1) length = binary->imagesize - offset;

  const std::vector<std::uint8_t> bytes = DumpBytes(*binary, offset, length, dumpBase);

  // Written beside the chosen path and moved over it only when complete.
  const TWriteResult result = WriteFileAtomically(path, bytes);
  if (!result) HandleIssue("ERROR: cannot write " + Quoted(path), TSeverity::Error);
  toolkit.FileWritten({TRequestKind::SaveDump, path, result.written, result.reason});
}

}  // namespace velkorn
