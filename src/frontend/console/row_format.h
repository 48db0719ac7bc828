// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How velkorn-cli writes a log row for a reader, with a severity tag (the
// JSON form for a program is report/json_row.h). Bytes from scripts and game files never
// reach the terminal as control characters.

#include <cstddef>
#include <string>

#include "platform/severity.h"
#include "platform/toolkit.h"

namespace velkorn::cli {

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

}  // namespace velkorn::cli
