// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A log row as one JSON object, the form of velkorn-cli --json and of the
// rows the web module hands back.

#include <string>

#include "platform/severity.h"
#include "platform/toolkit.h"

namespace velkorn {

// {"severity": N, "text": "...", "line": L, "file": "..."}, line and file
// null when the row has none; bytes 128 to 255 are the Latin-1 characters,
// control characters are escaped.
std::string FormatJsonRow(const std::string& text, TSeverity severity, const TRowPlace& place);

}  // namespace velkorn
