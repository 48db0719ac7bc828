// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a script names the file it patches, which decides how candidates are
// loaded and which size they must have.

namespace velkorn {

enum class TTargetMode {
  DataFile,    // %FILE: any file, of the size the script gives
  Executable,  // %EXEFILE: an MZ executable whose image has that size
  Release,     // %EXT: an executable of a catalogued release of the extension
};

}  // namespace velkorn
