// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_file.h"

#include <array>
#include <cstdint>

namespace velkorn {

namespace {

// Opens a text file and settles how its bytes become one-byte characters. OpenTextFile reads up to
// four bytes, lets FindByteOrderMark classify them and then seeks to where the text begins.
// Without a mark, or with a UTF-8 one, the open file itself is handed on; UTF-16 is read whole,
// converted and served from memory.
constexpr std::size_t Utf8MarkBytes = 3;
constexpr std::size_t Utf16MarkBytes = 2;
constexpr std::int64_t ReadPieceBytes = 64 * 1024;

// The cast matters where char is signed: 0xEF would otherwise compare as a negative number and
// match no mark.
std::uint8_t ByteAt(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

// The rest of the stream, from its position.
std::string ReadRest(TStream& stream) {
  std::string bytes;
  for (;;) {
    const std::size_t old_size = bytes.size();
    // Grows by a full piece, reads into the new tail and cuts back to what arrived. A short read
    // does not end the loop; 0 or a negative count does.
    bytes.resize(old_size + static_cast<std::size_t>(ReadPieceBytes));
    const std::int64_t got = stream.Read(bytes.data() + old_size, ReadPieceBytes);
    bytes.resize(old_size + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got <= 0) return bytes;
  }
}

}  // namespace

TByteOrderMark FindByteOrderMark(std::string_view head) {
  if (head.size() >= 3 && ByteAt(head, 0) == 0xEF && ByteAt(head, 1) == 0xBB && ByteAt(head, 2) == 0xBF) {
    return TByteOrderMark::Utf8;
  }
  if (head.size() >= 2 && ByteAt(head, 0) == 0xFE && ByteAt(head, 1) == 0xFF) return TByteOrderMark::Utf16Be;
  if (head.size() >= 2 && ByteAt(head, 0) == 0xFF && ByteAt(head, 1) == 0xFE) {
    // A file of just FF FE stays UTF-16, since four bytes are needed to see UTF-32.
    const bool utf32 = head.size() >= 4 && ByteAt(head, 2) == 0 && ByteAt(head, 3) == 0;
    return utf32 ? TByteOrderMark::None : TByteOrderMark::Utf16Le;
  }
  return TByteOrderMark::None;
}

std::string Utf16ToLatin1(std::string_view units, bool big_endian, TUtf16Misfit& misfit) {
  misfit = TUtf16Misfit::None;
  if (units.size() % 2 != 0) {
    misfit = TUtf16Misfit::HalfCharacter;
    return "";
  }
  std::string text(units.size() / 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    // In little endian, 41 00 becomes 'A', while 41 01 has a nonzero high byte and voids the whole
    // text.
    const std::uint8_t high = ByteAt(units, 2 * i + (big_endian ? 0 : 1));
    if (high != 0) {
      misfit = TUtf16Misfit::BeyondLatin1;
      return "";
    }
    text[i] = units[2 * i + (big_endian ? 1 : 0)];
  }
  return text;
}

TTextFile OpenTextFile(const std::string& path) {
  TTextFile file;
  TStreamPtr stream = OpenStream(path, TOpenMode::Read);
  if (!stream) return file;
  std::array<char, 4> head = {};
  const std::int64_t got = stream->Read(head.data(), static_cast<std::int64_t>(head.size()));
  file.mark = FindByteOrderMark(std::string_view(head.data(), static_cast<std::size_t>(got > 0 ? got : 0)));
  switch (file.mark) {
    case TByteOrderMark::None:
      // The probe consumed the first bytes of the text, so the stream goes back. If that fails,
      // the caller gets a null stream although the file opened.
      if (stream->Seek(0) != 0) return file;
      break;
    case TByteOrderMark::Utf8:
      if (stream->Seek(Utf8MarkBytes) != static_cast<std::int64_t>(Utf8MarkBytes)) return file;
      break;
    case TByteOrderMark::Utf16Le:
    case TByteOrderMark::Utf16Be: {
      if (stream->Seek(Utf16MarkBytes) != static_cast<std::int64_t>(Utf16MarkBytes)) return file;
      std::string text = Utf16ToLatin1(ReadRest(*stream), file.mark == TByteOrderMark::Utf16Be, file.misfit);
      stream->Close();
      if (file.misfit != TUtf16Misfit::None) return file;
      file.stream = OpenMemoryCopy(std::move(text));
      return file;
    }
  }
  file.stream = std::move(stream);
  return file;
}

}  // namespace velkorn
