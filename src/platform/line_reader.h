// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The lines of a stream, read in large blocks: the same lines that
// TStream::ReadLine gives, with one call of the stream per block instead of
// one per byte.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace velkorn {

class TLineReader {
 public:
  explicit TLineReader(TStreamPtr stream);

  // As TStream::ReadLine: a line ends at a line feed, a zero byte or the end
  // of input, carriage returns are dropped, and false means the input was
  // already exhausted (the line is then empty).
  [[nodiscard]] bool ReadLine(std::string& line);
  // The same line as a view: into the block when the line lies wholly
  // inside it and needs no change, else into room, where it is built. The
  // view holds until the next call of ReadLine.
  [[nodiscard]] bool ReadLine(std::string_view& line, std::string& room);
  // True when no byte is left to read.
  bool AtEnd();

 private:
  bool Fill();

  TStreamPtr stream;
  std::unique_ptr<char[]> block;
  std::size_t blockBytes = 0;
  std::size_t at = 0;
  std::size_t end = 0;
  bool exhausted = false;
  bool plain = false;  // the block holds no zero byte and no carriage return
};

}  // namespace velkorn
