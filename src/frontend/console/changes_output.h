// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the --changes document goes. It is the user's file as much as a save
// is: an existing file is replaced only with --overwrite, and never one that
// the run reads (the script, a file opened or copied in) or writes (a save, a
// dump). "-" is standard output.

#include <string>

#include "frontend/console/console_toolkit.h"

namespace velkorn::cli {

constexpr const char* ChangesToStandardOutput = "-";

// Why the document may not go to `path`, as far as that is known before the
// run (the script, an --open, ./patcher.ini, the file -o names, an existing
// file or directory); "" when nothing speaks against it.
std::string ChangesRefusalBeforeRun(const std::string& path, const std::string& script,
                                    const TConsoleOptions& console);

// Writes the document of the run to `path` unless the run read or wrote that
// file; false, with a line on standard error, when it was not written.
bool WriteChangesDocument(const std::string& path, const TConsoleToolkit& toolkit);

}  // namespace velkorn::cli
