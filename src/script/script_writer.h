// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writing patch scripts in the form the tokenizer reads back: command lines,
// comments, and %PATCH value lists wrapped over several lines. Only bytes
// 0x20 to 0x7E and line feeds are written, so an editor keeps the script as
// it is and no zero byte makes the programs take it for a binary file.

#include <cstddef>
#include <string>

#include "image/image_diff.h"

namespace velkorn {

// Lines are kept within this many characters where the values allow.
inline constexpr std::size_t ScriptLineWidth = 78;

// A file name as the name token of %FILE or %EXEFILE: quoted when it holds a
// blank or a comment mark (a backslash in it escaped), and every character a
// script cannot hold (control characters, bytes above 0x7E, the double
// quote) replaced by the wildcard "?", which the look-up of the name matches
// to any one character. `exact` tells whether no character was replaced.
std::string NameToken(const std::string& name, bool* exact = nullptr);

// The text with every byte outside 0x20 to 0x7E shown as "?".
std::string PrintableText(const std::string& text);

class TScriptWriter {
 public:
  // "# " and the text, wrapped at the line width; further lines are
  // indented by `hanging` more blanks. An empty text gives a lone "#".
  void Comment(const std::string& text, std::size_t hanging = 0);
  // A line as it is: a command and its arguments.
  void Line(const std::string& line);
  void BlankLine();
  // "%PATCH $OFFSET" and the values of the patch: quoted strings for runs of
  // printable bytes, $XX for other bytes, $XXXXRW for the relocated words
  // and $XXXXW for the words whose relocation it ends.
  void Patch(const TImagePatch& patch);

  const std::string& Text() const { return script; }

 private:
  std::string script;
};

}  // namespace velkorn
