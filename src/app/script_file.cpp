// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/script_file.h"

#include <cstdint>
#include <vector>

#include "platform/filesystem.h"
#include "platform/stream.h"
#include "stream/text.h"

namespace velkorn {

namespace {

// Decides whether a file can be run as a patch script, and words the refusal or the note on how it
// was read. ScriptRefusal and ScriptArgumentProblem ask the same questions in the same order,
// first UnreadableReason, then NotScriptText, and differ only in their wording. NotScriptText
// opens the file as text and lets LooksLikeBinary probe the start of the stream. An empty string
// means there is nothing to object to or to tell.
constexpr std::int64_t ProbeBytes = 4096;
constexpr const char* SaveAdvice =
    "; save it as UTF-8 or ANSI (in Notepad: Save As, then Encoding) and run it again";

// Uses up the start of the stream, so the caller can't read the script from it afterwards. An
// empty file or a failed read counts as text.
bool LooksLikeBinary(TStream& stream) {
  std::vector<char> head(static_cast<std::size_t>(ProbeBytes));
  const std::int64_t got = stream.Read(head.data(), ProbeBytes);
  if (got <= 0) return false;
  // The buffer was filled with zeros. Without the cut, a 10-byte script would leave 4086 of them
  // for the loop below and pass for a binary.
  head.resize(static_cast<std::size_t>(got));
  if (got >= 2 && ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'))) return true;
  for (const char c : head) {
    if (c == '\0') return true;
  }
  return false;
}

}  // namespace

std::string NotScriptText(const std::string& path) {
  const TTextFile file = OpenTextFile(path);
  // Looked at before the stream, so that unsuitable UTF-16 text gets its own reason whether or not
  // a stream came with it.
  switch (file.misfit) {
    case TUtf16Misfit::BeyondLatin1:
      return std::string("is UTF-16 text with characters beyond Latin-1") + SaveAdvice;
    case TUtf16Misfit::HalfCharacter:
      return std::string("is UTF-16 text that ends in the middle of a character") + SaveAdvice;
    case TUtf16Misfit::None: break;
  }
  // A file that can't be opened gives "" here; both callers below have asked UnreadableReason
  // before, which reports that case.
  if (!file.stream) return "";
  const bool binary = LooksLikeBinary(*file.stream);
  file.stream->Close();
  return binary ? "looks like an executable or binary file, not a patch script" : "";
}

std::string ScriptRefusal(const std::string& path) {
  if (const std::string why = UnreadableReason(path); !why.empty()) {
    return "ERROR: cannot open patch script " + Quoted(path) + " (" + why + ")";
  }
  if (const std::string why = NotScriptText(path); !why.empty()) return "ERROR: " + Quoted(path) + " " + why;
  return "";
}

std::string ScriptMarkNote(const std::string& path, TByteOrderMark mark) {
  switch (mark) {
    case TByteOrderMark::None: return "";
    case TByteOrderMark::Utf8: return Quoted(path) + " starts with a UTF-8 byte-order mark; it was skipped";
    case TByteOrderMark::Utf16Le:
      return Quoted(path) + " is UTF-16 text (little-endian); it was read as Latin-1";
    case TByteOrderMark::Utf16Be:
      return Quoted(path) + " is UTF-16 text (big-endian); it was read as Latin-1";
  }
  return "";
}

std::string ScriptArgumentProblem(const std::string& path) {
  if (const std::string why = UnreadableReason(path); !why.empty()) {
    return "cannot read patch script " + Quoted(path) + ": " + why;
  }
  if (const std::string why = NotScriptText(path); !why.empty()) return Quoted(path) + " " + why;
  return "";
}

}  // namespace velkorn
