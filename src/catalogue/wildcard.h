#pragma once

// File name patterns with "*" (any run of characters) and "?" (any one
// character), matched against whole names ignoring letter case, and the
// listing of the files a path or pattern stands for.

#include <string>
#include <vector>

namespace velkorn {

// True for "*" and "?".
bool IsWildcardChar(int c);
bool HasWildcards(const std::string& text);

// Whether the whole name matches the pattern, ignoring ASCII letter case.
// Takes time proportional to name length times pattern length at worst, so
// hostile patterns ("*A*A*A*...B" against long names) stay fast.
bool MatchWildcard(const std::string& name, const std::string& pattern);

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
