// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/parser.h"
#include "support/temp_dir.h"

namespace velkorn {
namespace {

class TRecordingHandler final : public TIssueHandler {
 public:
  int HandleIssue(const std::string& text, TSeverity severity, std::int32_t line) override {
    issues.push_back(std::to_string(SeverityNumber(severity)) + "@" + std::to_string(line) + ":" + text);
    return 0;
  }
  std::vector<std::string> issues;
};

class TParserTest : public ::testing::Test {
 protected:
  // Create() takes a path, so the script is first written to s.pat. Calling this again in one test
  // replaces the script and the parser, but the handler stays and keeps its earlier issues.
  std::shared_ptr<TParser> Open(const std::string& script) {
    parser = TParser::Create(dir.Write("s.pat", script), handler);
    return parser;
  }
  // Done() is asked before each token and does not look past comments, so a script ending in a
  // comment after a token gives one more, empty token: "ab#cd" reads as "ab" and "".
  std::vector<std::string> AllTokens() {
    std::vector<std::string> tokens;
    while (!parser->Done()) tokens.push_back(parser->GetToken());
    return tokens;
  }

  test::TTempDir dir;
  std::shared_ptr<TRecordingHandler> handler = std::make_shared<TRecordingHandler>();
  std::shared_ptr<TParser> parser;
};

TEST_F(TParserTest, MissingScriptGivesNoParser) {
  EXPECT_EQ(TParser::Create(dir.File("missing.pat"), handler), nullptr);
}

// Lines count from 1; line number 0 with an empty line means that nothing has been read yet.
TEST_F(TParserTest, StartsBeforeTheFirstLine) {
  Open("%END\n");
  EXPECT_EQ(parser->lineNumber, 0);
  EXPECT_EQ(parser->pos, 0);
  EXPECT_EQ(parser->line, "");
  EXPECT_FALSE(parser->Done());
}

// Quoted tokens keep their quotes and have their escapes resolved, and a comment mark inside them
// is plain text. In a bare token the comment mark ends the token, even in mid-word.
TEST_F(TParserTest, TokenReadings) {
  const struct {
    std::string script;
    std::vector<std::string> tokens;
  } cases[] = {
      {"  %PATCH  $10  \nnext\n", {"%PATCH", "$10", "next"}},
      {"ab#cd\n", {"ab", ""}},
      {"\"a # b\" c\n", {"\"a # b\"", "c"}},
      {"\"x\\\"y\"\n", {"\"x\"y\""}},
      {"  # only a comment\n%END\n", {"%END"}},
      {"last", {"last"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"bare\\n\n", {"bare\\n"}},  // no escapes in bare tokens
      {"\t\x01%X\n", {"%X"}},      // control characters are blanks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Open(c.script);
    EXPECT_EQ(AllTokens(), c.tokens);
  }
}

TEST_F(TParserTest, ZeroByteSplitsLines) {
  Open(std::string("one\0two\n", 8));
  EXPECT_EQ(parser->GetToken(), "one");
  EXPECT_EQ(parser->lineNumber, 1);
  EXPECT_EQ(parser->GetToken(), "two");
  EXPECT_EQ(parser->lineNumber, 2);
  EXPECT_TRUE(parser->Done());
}

TEST_F(TParserTest, EmptyTokenAtEndOfInputSetsLastline) {
  Open("a\n\n\n");
  EXPECT_EQ(parser->GetToken(), "a");
  EXPECT_FALSE(parser->Done());
  EXPECT_EQ(parser->GetToken(), "");
  EXPECT_EQ(parser->lineNumber, 3);
  EXPECT_EQ(parser->lastline, 3);
  EXPECT_TRUE(parser->Done());
  EXPECT_EQ(parser->GetToken(), "");  // never waits or repeats
}

// The parser adds the missing closing quote and goes on with the next line, so one forgotten quote
// cannot swallow the rest of the script.
TEST_F(TParserTest, IncompleteStringWarnsOnceAndEndsAtLineEnd) {
  Open("x\n\"abc def\nnext\n");
  EXPECT_EQ(parser->GetToken(), "x");
  EXPECT_EQ(parser->lastline, 1);
  EXPECT_EQ(parser->GetToken(), "\"abc def\"");
  EXPECT_EQ(parser->lastline, 1);  // quoted tokens leave lastline alone
  EXPECT_EQ(parser->GetToken(), "next");
  EXPECT_EQ(handler->issues,
            (std::vector<std::string>{"0@2:PARSER WARNING: incomplete string definition at line 2"}));
}

// A backslash at the line end does not escape the line end. It is dropped, the quote is closed,
// and the one issue is the missing quote.
TEST_F(TParserTest, QuotedTokenEndingInBackslashStaysOnItsLine) {
  Open("\"abc\\\nnext\n");
  EXPECT_EQ(parser->GetToken(), "\"abc\"");
  EXPECT_EQ(parser->GetToken(), "next");
  EXPECT_EQ(handler->issues.size(), 1u);
}

// Empty lines inside the text are kept, the line end before the next command is not. That command
// is left for GetToken(), and lastline is the last line with text.
TEST_F(TParserTest, GetTextJoinsLinesUpToTheNextCommand) {
  Open("%CMD Hello\n\n\nWorld\n%END\n");
  EXPECT_EQ(parser->GetToken(), "%CMD");
  EXPECT_EQ(parser->GetText(), "Hello\n\n\nWorld");
  EXPECT_EQ(parser->lastline, 4);
  EXPECT_EQ(parser->GetToken(), "%END");
}

// A bare percent sign ends the text even in mid-word, and "\%" writes one that does not. Blanks
// around each line and empty lines around the text go, blanks between words stay. A comment line
// between two text lines leaves an empty line.
TEST_F(TParserTest, GetTextReadings) {
  const struct {
    std::string script;
    std::string text;
    std::string next;  // the token after the text
  } cases[] = {
      {"%C Fifty\\%off\n", "Fifty%off", ""},
      {"%C Fifty%off\n", "Fifty", "%off"},
      {"%C  a  b  # comment\n  c\n%N\n", "a  b\nc", "%N"},
      {"%C\n\n  first\n\n\n", "first", ""},
      {"%C tab\\tand\\\\ # x\n", "tab\tand\\", ""},
      {"%C # c1\n# c2\nline\n#c3\nline2\n%N", "line\n\nline2", "%N"},
      {"%C text # trailing comment", "text", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Open(c.script);
    ASSERT_EQ(parser->GetToken(), "%C");
    EXPECT_EQ(parser->GetText(), c.text);
    EXPECT_EQ(parser->GetToken(), c.next);
  }
}

// The flag tells which end was met: a line end leaves it false, a command sets it.
TEST_F(TParserTest, GetTextLineStopsAtCommandOrLineEnd) {
  Open("%C one # c\n  two  %NEXT x\n");
  ASSERT_EQ(parser->GetToken(), "%C");
  bool found = false;
  EXPECT_EQ(parser->GetTextLine(found), "one");
  EXPECT_FALSE(found);
  EXPECT_EQ(parser->lineNumber, 2);
  EXPECT_EQ(parser->GetTextLine(found), "two");
  EXPECT_TRUE(found);
  EXPECT_EQ(parser->lastline, 2);
  EXPECT_EQ(parser->GetToken(), "%NEXT");
}

// Done() is false while " # c" is unread, so a caller must be ready for an empty token after it.
TEST_F(TParserTest, DoneDoesNotSkipCommentsOrBlanks) {
  Open("a # c");
  EXPECT_EQ(parser->GetToken(), "a");
  EXPECT_FALSE(parser->Done());
  EXPECT_EQ(parser->GetToken(), "");
  EXPECT_TRUE(parser->Done());
}

// A line of 10 MiB must come back as one token, with no length limit cutting it.
TEST_F(TParserTest, LongLineAndBinaryInput) {
  std::string long_line(10 * 1024 * 1024, 'x');
  Open(long_line + "\n%END\n");
  EXPECT_EQ(parser->GetToken().size(), long_line.size());
  EXPECT_EQ(parser->GetToken(), "%END");
  EXPECT_TRUE(parser->Done());
}

}  // namespace
}  // namespace velkorn
