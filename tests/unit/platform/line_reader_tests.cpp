// SPDX-License-Identifier: GPL-3.0-or-later
// The block-wise line reader gives exactly the lines of TStream::ReadLine,
// also for lines that cross the reader's block boundaries.

#include <gtest/gtest.h>

#include <string>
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
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.size());
    EXPECT_EQ(BlockWise(text), ByteWise(text));
  }
}

}  // namespace
}  // namespace velkorn::test
