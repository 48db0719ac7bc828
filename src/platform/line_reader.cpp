// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/line_reader.h"

#include <algorithm>
#include <cstring>

namespace velkorn {

namespace {

constexpr std::size_t BlockBytes = 64 * 1024;
constexpr std::int64_t MinBlockBytes = 4096;

// Appends the bytes without their carriage returns.
void AppendWithoutReturns(std::string& line, const char* begin, const char* stop) {
  while (begin < stop) {
    const auto* found =
        static_cast<const char*>(std::memchr(begin, '\r', static_cast<std::size_t>(stop - begin)));
    const char* piece_end = found ? found : stop;
    line.append(begin, piece_end);
    begin = found ? found + 1 : stop;
  }
}

}  // namespace

// A block no larger than what is left to read (and at least a page), and
// not cleared: only the bytes a read filled are ever looked at. Most
// scripts and catalogues are far smaller than a block, and clearing one was
// most of the time of reading them.
TLineReader::TLineReader(TStreamPtr stream_ptr) : stream(std::move(stream_ptr)) {
  const std::int64_t left = stream ? stream->Size() - std::max<std::int64_t>(stream->Pos(), 0) : 0;
  blockBytes = static_cast<std::size_t>(
      std::clamp<std::int64_t>(left, MinBlockBytes, static_cast<std::int64_t>(BlockBytes)));
  // Not zero-filled: only bytes read into it are looked at.
  block = std::unique_ptr<char[]>(new char[blockBytes]);
}

bool TLineReader::Fill() {
  at = 0;
  end = 0;
  if (exhausted || !stream) return false;
  const std::int64_t got = stream->Read(block.get(), static_cast<std::int64_t>(blockBytes));
  if (got <= 0) {
    exhausted = true;
    return false;
  }
  end = static_cast<std::size_t>(got);
  // Most blocks hold neither: then only line feeds need looking for.
  plain = !std::memchr(block.get(), '\0', end) && !std::memchr(block.get(), '\r', end);
  return true;
}

bool TLineReader::AtEnd() { return at == end && !Fill(); }

bool TLineReader::ReadLine(std::string_view& line, std::string& room) {
  if (AtEnd()) {
    room.clear();
    line = room;
    return false;
  }
  if (plain) {
    const char* const begin = block.get() + at;
    const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', end - at));
    // Not the block's last byte: AtEnd refills the block only once every
    // byte was taken, so the view stays valid while it is the current line.
    if (feed && feed + 1 < block.get() + end) {
      line = std::string_view(begin, static_cast<std::size_t>(feed - begin));
      at = static_cast<std::size_t>(feed - block.get()) + 1;
      return true;
    }
  }
  const bool got = ReadLine(room);
  line = room;
  return got;
}

bool TLineReader::ReadLine(std::string& line) {
  line.clear();
  if (AtEnd()) return false;
  for (;;) {
    const char* const begin = block.get() + at;
    const char* const stop = block.get() + end;
    const auto size = static_cast<std::size_t>(stop - begin);
    const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', size));
    const char* line_end = feed ? feed : stop;
    if (plain) {
      line.append(begin, line_end);
    } else {
      // A zero byte ends a line as well; scripts hardly ever hold one.
      if (const auto* zero = static_cast<const char*>(
              std::memchr(begin, '\0', static_cast<std::size_t>(line_end - begin)))) {
        line_end = zero;
      }
      AppendWithoutReturns(line, begin, line_end);
    }
    if (line_end < stop) {
      at = static_cast<std::size_t>(line_end - block.get()) + 1;
      return true;
    }
    if (!Fill()) return true;
  }
}

}  // namespace velkorn
