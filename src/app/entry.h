// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit.h"

namespace velkorn {

// Start-up steps that come before any script: tables of the LZEXE unpacker,
// the image loaders, the application title. Safe to call more than once.
void StartUp();

// The program: the script path is the argument when exactly one is given,
// otherwise the user picks it in an open requester; a cancelled requester
// ends the program with no window. Returns 0.
int RunProgram(const std::vector<std::string>& arguments, TToolkit& toolkit);

// The --help text of the desktop program, whichever toolkit it is built on.
extern const char* const DesktopUsageText;

}  // namespace velkorn
