// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Names from DOS scripts on a case-sensitive file system. A script written
// on DOS says "maphead.ck4" for a file shipped as MAPHEAD.CK4 and
// "patch\loader.bin" for a file in a folder. These look-ups read "\" as a
// folder separator and ignore ASCII letter case, and accept a result only
// when it is unambiguous.

#include <string>

namespace velkorn {

// The one regular file that `path` names when "\" is read as "/" and letter
// case is ignored; "" when there is none or more than one. The leading part
// of the path that exists as written is kept as written; only the rest is
// matched ignoring case. A relative path gives a relative result.
std::string FindFileIgnoringCase(const std::string& path);
// The same for a directory.
std::string FindDirectoryIgnoringCase(const std::string& path);

}  // namespace velkorn
