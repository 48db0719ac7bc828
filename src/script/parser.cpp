// SPDX-License-Identifier: GPL-3.0-or-later
#include "script/parser.h"

#include <utility>

#include "script/token.h"

namespace velkorn {

namespace {
// Every control character counts as a blank, tab and carriage return included. The cast matters
// where char is signed: without it, bytes from 128 up would be negative and pass as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::shared_ptr<TParser> TParser::Create(const std::string& path, std::shared_ptr<TIssueHandler> handler) {
  TTextFile file = OpenTextFile(path);
  TStreamPtr stream = std::move(file.stream);
  if (!stream) return nullptr;
  auto parser = std::make_shared<TParser>();
  parser->mark = file.mark;
  // Has to come before the move into `in`, which gives the local pointer away.
  parser->reader = std::make_unique<TLineReader>(stream);
  parser->in = std::move(stream);
  parser->issueHandler = std::move(handler);
  return parser;
}

// Reports the line being read, which may lie after the one a text ended on; `lastline` keeps that
// one. Without a handler the issue is dropped.
void TParser::HandleIssue(const std::string& text, TSeverity severity) {
  if (issueHandler) issueHandler->HandleIssue(text, severity, lineNumber);
}

// The result is the reverse of a success flag: false means a new line was loaded, with the
// position back at its start.
bool TParser::NextLine() {
  // At the end the last line stays, so that messages can still quote it.
  if (!reader || reader->AtEnd()) return true;
  static_cast<void>(reader->ReadLine(line, lineRoom));
  pos = 0;
  ++lineNumber;
  return false;
}

void TParser::SkipWhitespaces() {
  for (;;) {
    // A loop, not a single test, since the line just loaded may be empty too.
    while (AtLineEnd()) {
      if (NextLine()) return;
    }
    const char c = line[static_cast<std::size_t>(pos)];
    if (IsBlank(c)) {
      ++pos;
    } else if (c == '#') {
      // Only the position moves; the next round sees the line end and loads the following line.
      pos = static_cast<std::int32_t>(line.size());
    } else {
      return;
    }
  }
}

std::string TParser::GetToken() {
  std::string token;
  ReadToken(token);
  return token;
}

// A quoted token keeps its outer quotes, so that IsQuoted can tell the string "12" from the number
// 12. A quoted string has to close on the line it starts on.
void TParser::ReadToken(std::string& token) {
  SkipWhitespaces();
  if (AtLineEnd()) {  // only possible at the end of the input
    lastline = lineNumber;
    token.clear();
    return;
  }
  const auto size = static_cast<std::int32_t>(line.size());
  const std::int32_t start = pos;
  const std::string_view text(line);
  if (line[static_cast<std::size_t>(pos)] == '"') {
    ++pos;
    bool escaped = false;
    while (pos < size) {
      const char c = line[static_cast<std::size_t>(pos)];
      if (c == '\\') {
        escaped = true;
        // Steps over the backslash and the character after it, so \" does not end the string. With
        // a backslash as the last character this passes the line end, which the reset of the
        // position below the loop corrects.
        pos += 2;
      } else if (c == '"') {
        ++pos;
        const std::string_view quoted =
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(pos - start));
        // Without a backslash the text is its own unescaped form: no new string.
        if (escaped) {
          token = Unescape(quoted);
        } else {
          token.assign(quoted);
        }
        return;
      } else {
        ++pos;
      }
    }
    pos = size;
    HandleIssue("PARSER WARNING: incomplete string definition at line " + std::to_string(lineNumber),
                TSeverity::Warning);
    // The missing quote is added before unescaping, so the token normally still counts as quoted
    // and its text is used.
    token = Unescape(std::string(line.substr(static_cast<std::size_t>(start))) + "\"");
    return;
  }
  // A plain token ends at a blank or a comment mark.
  const char* const first = line.data() + start;
  const char* const stop = line.data() + size;
  const char* at = first;
  while (at < stop && !IsBlank(*at) && *at != '#') ++at;
  pos = static_cast<std::int32_t>(at - line.data());
  lastline = lineNumber;
  token.assign(first, static_cast<std::size_t>(at - first));
}

std::string_view TParser::ReadTokenView(std::string& token) {
  // Values are mostly apart by one blank on one line: no walk is needed then.
  const auto next = static_cast<std::size_t>(pos) + 1;
  // The position normally rests on the blank that ended the previous token. In "$10 $20" it is 3
  // after the first token: line[3] is the blank and line[4] starts the next token, so it moves
  // straight to 4. The size test comes first and covers both reads.
  if (next < line.size() && line[next - 1] == ' ' && !IsBlank(line[next]) && line[next] != '#') {
    pos = static_cast<std::int32_t>(next);
  } else {
    SkipWhitespaces();
  }
  // The position is already at the quote or at the end of the input, so ReadToken has nothing left
  // to skip and handles both cases itself.
  if (AtLineEnd() || line[static_cast<std::size_t>(pos)] == '"') {
    ReadToken(token);
    return token;
  }
  const char* const first = line.data() + pos;
  const char* const stop = line.data() + line.size();
  const char* at = first;
  while (at < stop && !IsBlank(*at) && *at != '#') ++at;
  pos = static_cast<std::int32_t>(at - line.data());
  lastline = lineNumber;
  return {first, static_cast<std::size_t>(at - first)};
}

// `found` is only ever set, never cleared, so callers start it as false. The position stays on the
// "#" or "%" that stopped the walk.
void TParser::WalkText(bool& found) {
  const auto size = static_cast<std::int32_t>(line.size());
  while (pos < size) {
    const char c = line[static_cast<std::size_t>(pos)];
    if (c == '\\') {
      // Held to the line size, so that a backslash at the end of the line does not carry the
      // position past it.
      pos = pos + 2 > size ? size : pos + 2;
    } else if (c == '#') {
      return;
    } else if (c == '%') {
      found = true;
      return;
    } else {
      ++pos;
    }
  }
}

std::string TParser::GetTextLine(bool& found) {
  const std::int32_t start = pos;
  WalkText(found);
  // Blanks are trimmed before escapes are expanded; the other way round, a \n or \t written at the
  // edge of the text would be trimmed away.
  const std::string piece = Unescape(TrimBlanks(
      std::string(line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(pos - start)))));
  if (!piece.empty()) lastline = lineNumber;
  if (!found) {
    pos = static_cast<std::int32_t>(line.size());  // the rest is a comment or nothing
    NextLine();
  }
  return piece;
}

// Line breaks are held back until more text follows: the lines "A", "", "B" give "A\n\nB", while
// empty lines before the first text or after the last leave no trace. A line with only a comment
// counts as an empty one.
std::string TParser::GetText() {
  std::string result;
  int pending_breaks = 0;
  std::int32_t start = pos;
  bool found = false;
  while (!found && !Done()) {
    WalkText(found);
    const std::string piece = TrimBlanks(
        std::string(line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(pos - start))));
    if (!piece.empty()) {
      lastline = lineNumber;
      result.append(static_cast<std::size_t>(pending_breaks), '\n');
      result += Unescape(piece);
      pending_breaks = 1;
    } else if (!result.empty()) {
      ++pending_breaks;
    }
    if (!found) {
      pos = static_cast<std::int32_t>(line.size());
      if (NextLine()) break;
      start = 0;
    }
  }
  return result;
}

// Blanks or a comment still unread on the last line count as input, so this can be false when no
// token is left.
bool TParser::Done() { return AtLineEnd() && (!reader || reader->AtEnd()); }

}  // namespace velkorn
