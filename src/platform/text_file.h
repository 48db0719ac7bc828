// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text files as editors on Windows save them. Notepad starts a UTF-8 file
// with a byte-order mark, and its "Unicode" (like PowerShell's `>`) is
// UTF-16 with a mark. Script text is otherwise one byte per character, so a
// UTF-8 mark is skipped, and UTF-16 whose characters are all below 256 is
// read as those bytes; the bytes after a mark are read as they stand.

#include <string>
#include <string_view>

#include "platform/stream.h"

namespace velkorn {

enum class TByteOrderMark { None, Utf8, Utf16Le, Utf16Be };

// The mark the bytes start with. FF FE 00 00 opens UTF-32 rather than
// UTF-16 and counts as none.
TByteOrderMark FindByteOrderMark(std::string_view head);

// Why UTF-16 text cannot be read one byte per character.
enum class TUtf16Misfit {
  None,
  BeyondLatin1,   // a character of 256 or above (or half of a pair)
  HalfCharacter,  // the file ends inside a character (an odd byte count)
};

// The characters of UTF-16 code units (without the mark) as one byte each;
// `misfit` says why not when the text is returned empty.
std::string Utf16ToLatin1(std::string_view units, bool big_endian, TUtf16Misfit& misfit);

struct TTextFile {
  // Positioned after a UTF-8 mark; for UTF-16 a stream over the bytes of
  // its characters. Null when the file cannot be opened, or is UTF-16 that
  // does not fit (see misfit).
  TStreamPtr stream;
  TByteOrderMark mark = TByteOrderMark::None;
  TUtf16Misfit misfit = TUtf16Misfit::None;
};

// Opens a text file for reading as described above.
TTextFile OpenTextFile(const std::string& path);

}  // namespace velkorn
