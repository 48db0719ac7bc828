// SPDX-License-Identifier: GPL-3.0-or-later
// The block-wise line reader gives exactly the lines of TStream::ReadLine,
// also for lines that cross the reader's block boundaries.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/line_reader.h"
#include "platform/stream.h"

namespace velkorn::test {
namespace {

using namespace std::string_literals;

std::vector<std::string> ByteWise(const std::string& text) {
  const TStreamPtr stream = OpenConstMemory(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  std::vector<std::string> lines;
  std::string line;
  while (stream->ReadLine(line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> BlockWise(const std::string& text) {
  TLineReader reader(OpenConstMemory(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  EXPECT_TRUE(reader.AtEnd());
  return lines;
}

// As the script tokenizer reads: a view of each line, and the end of input
// asked for while the view is still the current line.
std::vector<std::string> ViewWise(const std::string& text) {
  TLineReader reader(OpenConstMemory(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  std::vector<std::string> lines;
  std::string room;
  std::string_view line;
  while (reader.ReadLine(line, room)) {
    const bool at_end = reader.AtEnd();
    lines.emplace_back(line);
    if (at_end) break;
  }
  EXPECT_TRUE(reader.AtEnd());
  return lines;
}

std::string ManyLines() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "%PATCH $" + std::to_string(i) + " $41\n";
  return text;
}

TEST(TLineReader, GivesTheLinesOfReadLine) {
  const std::string long_line(70000, 'x');  // longer than a block
  const std::string cases[] = {
      "",
      "\n",
      "one\ntwo",
      "one\ntwo\n",
      "cr\r\nlf\n\r\n",
      "zero\0byte\n"s,
      "\r\r\r",
      long_line + "\n" + long_line,
      std::string(65535, 'a') + "\r\nb\n",  // the carriage return ends a block
      std::string(65536, 'a') + "\nb",      // the line feed starts a block
      std::string(65530, 'a') + "\0\0\nc"s,
      std::string(65535, 'a') + "\nnext\nlast",  // the line feed ends a block
      "a\n" + std::string(65533, 'b') + "\nc\n",
      ManyLines(),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.size());
    const std::vector<std::string> expected = ByteWise(text);
    EXPECT_EQ(BlockWise(text), expected);
    EXPECT_EQ(ViewWise(text), expected);
  }
}

}  // namespace
}  // namespace velkorn::test
