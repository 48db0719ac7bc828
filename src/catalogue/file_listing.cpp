// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/file_listing.h"

#include "catalogue/dos_path.h"
#include "catalogue/wildcard.h"
#include "platform/filesystem.h"

namespace velkorn {

namespace {

// The directory must not be empty, since back() is called on it; both callers return before this
// for an empty one. A separator is added only when missing, so "GAMES" and "GAMES/" both give
// "GAMES/MAPHEAD.CK4".
std::vector<std::string> ListDirectoryMatches(std::string directory, const std::string& pattern) {
  if (directory.back() != '/' && directory.back() != '\\') directory += '/';
  std::vector<std::string> matches;
  for (const std::string& entry : ListDirectory(directory)) {
    if (MatchWildcard(entry, pattern)) matches.push_back(directory + entry);
  }
  return matches;
}

}  // namespace

std::vector<std::string> ListMatchingFiles(const std::string& path) {
  // Tried before any matching, so a file whose own name contains "*" or "?" is found as itself.
  if (IsFile(path)) return {path};
  const std::string directory = DirectoryPart(path);
  if (directory.empty()) return {};
  return ListDirectoryMatches(directory, StripDirectory(path));
}

std::vector<std::string> ListMatchingFilesIgnoringCase(const std::string& path) {
  if (!HasWildcards(path)) {
    const std::string found = FindFileIgnoringCase(path);
    if (found.empty()) return {};
    return {found};
  }
  const std::string pattern = StripDirectory(path);
  const std::string written = DirectoryPart(path);
  // Wildcards are matched within one folder only; a bare pattern has none.
  if (written.empty() || HasWildcards(written)) return {};
  // Only the folder has to be resolved here: MatchWildcard already ignores case in the entry
  // names.
  const std::string directory = FindDirectoryIgnoringCase(written);
  if (directory.empty()) return {};
  return ListDirectoryMatches(directory, pattern);
}

}  // namespace velkorn
