// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The listing of the files a path or a wildcard pattern stands for.

#include <string>
#include <vector>

namespace velkorn {

// The candidate files for a path: the path itself when it names a file;
// otherwise every entry of its directory whose name matches its last
// component, as directory + "/" + entry name, in listing order ("." and ".."
// included when they match). A bare name has no directory and lists nothing.
std::vector<std::string> ListMatchingFiles(const std::string& path);

// The candidates of a path written on DOS, for when ListMatchingFiles finds
// nothing: "\" separates folders and letter case is ignored. A name without
// wildcards gives the one file it stands for, or nothing when that is
// ambiguous; a pattern is matched in the one folder its directory part
// stands for. A bare pattern lists nothing, as above.
std::vector<std::string> ListMatchingFilesIgnoringCase(const std::string& path);

}  // namespace velkorn
