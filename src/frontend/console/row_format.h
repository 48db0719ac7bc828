// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How velkorn-cli writes a log row: with a severity tag for a reader, or as
// one JSON object for a program. Bytes from scripts and game files never
// reach the terminal as control characters.

#include <cstddef>
#include <string>

#include "platform/severity.h"
#include "platform/toolkit.h"

namespace velkorn::cli {

// One row as a JSON object: {"severity": N, "text": "...", "line": L,
// "file": "..."}, line and file null when the row has none; bytes 128 to
// 255 are the Latin-1 characters, control characters are escaped.
std::string FormatJsonRow(const std::string& text, TSeverity severity, const TRowPlace& place);

// One row for a reader: the severity's tag ("warning: ", "error: ", "note: ",
// two spaces for plain rows, four for the messages under an image header),
// then the text; the lines after the first of a multi-line text are indented
// to where the text starts. A text that is not UTF-8 is shown as Latin-1;
// control characters other than tab and line feed are shown as ^X. No line
// feed at the end.
std::string FormatPlainRow(const std::string& text, TSeverity severity, bool color);

// Whether --quiet still shows rows of the severity: warnings, errors and the
// image messages that belong to the warning row heading them.
bool ShownWhenQuiet(TSeverity severity);

// The text as a terminal can show it: one Latin-1 character per byte when it
// is not UTF-8, control characters other than tab and line feed as ^X.
std::string Displayable(const std::string& text);

// Every line after the first indented by `width` spaces (empty lines stay
// empty).
std::string IndentLines(const std::string& text, std::size_t width);

}  // namespace velkorn::cli
