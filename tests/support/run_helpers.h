// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whole patch runs for tests: a script text in a temporary directory, run
// through the scripted toolkit exactly as the program runs it.

#include <string>
#include <vector>

#include "support/scripted_toolkit.h"
#include "support/temp_dir.h"

namespace velkorn::test {

// Writes the script as "script.pat" in dir and runs it (RunProgram with the
// script path), with the current directory set to dir so that no user
// patcher.ini is picked up from elsewhere. Returns the rows.
std::vector<TRow> RunScript(const TTempDir& dir, const std::string& script, TScriptedToolkit& toolkit);

// The rows as "severity|text" lines, for whole-log comparisons with readable
// failure output.
std::string Dump(const std::vector<TRow>& rows);

}  // namespace velkorn::test
