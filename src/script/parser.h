// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The script tokenizer. It reads the script one line at a time and offers
// three readings: a token (command word, number, name or quoted string), the
// rest of a line as text, and a text that runs up to the next command.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line_reader.h"
#include "platform/stream.h"
#include "platform/text_file.h"
#include "report/issue_handler.h"

namespace velkorn {

class TParser {
 public:
  // Opens the script; null when it cannot be opened (or is UTF-16 with a
  // character beyond Latin-1). The tokenizer starts before the first line,
  // after a byte-order mark (see platform/text_file.h).
  static std::shared_ptr<TParser> Create(const std::string& path, std::shared_ptr<TIssueHandler> handler);

  void HandleIssue(const std::string& text, TSeverity severity);
  // True when the input is exhausted (nothing changes then).
  bool NextLine();
  void SkipWhitespaces();
  // The rest of the line up to a comment or command mark; `found` becomes
  // true when it stopped at a command mark, which stays unread.
  std::string GetTextLine(bool& found);
  // Text over several lines up to the next command mark or the end of input.
  std::string GetText();
  // The next token; "" at the end of the input.
  std::string GetToken();
  // As GetToken, into a string whose room is reused.
  void ReadToken(std::string& token);
  // As ReadToken, but a plain token comes back as a view into the current
  // line (valid until the next line is read) and `token` stays as it was; a
  // quoted token, or the "" at the end of the input, is read into `token`
  // and the view is of `token`.
  std::string_view ReadTokenView(std::string& token);
  bool Done();

  TStreamPtr in;
  // The current line: a view into the reader's block or into lineRoom,
  // valid until the next line is read.
  std::string_view line;
  std::int32_t pos = 0;
  std::int32_t lineNumber = 0;
  std::shared_ptr<TIssueHandler> issueHandler;
  std::int32_t lastline = 0;
  // The byte-order mark the script started with.
  TByteOrderMark mark = TByteOrderMark::None;

 private:
  // The script's lines; null until Create opened the script.
  std::unique_ptr<TLineReader> reader;
  std::string lineRoom;
  // Walks the line from pos like a text reading: a backslash makes the next
  // character ordinary; stops at an unescaped "#" or "%" (then sets found).
  void WalkText(bool& found);
  bool AtLineEnd() const { return pos >= static_cast<std::int32_t>(line.size()); }
};

}  // namespace velkorn
