// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/dos_path.h"

#include <vector>

#include "platform/filesystem.h"
#include "stream/text.h"

namespace velkorn {

namespace {

// Finds the one file or directory that a path names when letter case is ignored, with "/" and "\"
// both taken as separators. FindIgnoringCase keeps the leading folders that exist as written, then
// follows every matching spelling of the remaining components. It returns "" when nothing matches
// and also when several do, so the caller is not handed an arbitrary choice.
std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : path) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// An empty base stands for the current folder and adds no prefix, so relative paths stay relative;
// the root "/" gets no second slash.
std::string Join(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  if (base.back() == '/') return base + name;
  return base + "/" + name;
}

std::string FindIgnoringCase(const std::string& path, bool want_directory) {
  if (path.empty()) return "";
  const std::vector<std::string> parts = SplitComponents(path);
  if (parts.empty()) return "";
  const bool absolute = path[0] == '/' || path[0] == '\\';

  // The folders that exist as written stay as written.
  std::string base = absolute ? "/" : "";
  std::size_t next = 0;
  // Stops before the last component, which is left to the search below. For "Data\levels\A.BIN"
  // with only "Data" present as written, base becomes "Data" and the search starts at "levels".
  while (next + 1 < parts.size() && IsDirectory(Join(base.empty() ? "." : base, parts[next]))) {
    base = Join(base, parts[next]);
    ++next;
  }

  // Every spelling of the remaining components that exists: there may be
  // several folders that differ only in case, so all of them are followed.
  std::vector<std::string> candidates = {base};
  for (; next < parts.size(); ++next) {
    const bool last = next + 1 == parts.size();
    std::vector<std::string> found;
    for (const std::string& directory : candidates) {
      const std::string& part = parts[next];
      // These are joined as they stand, not looked up in the listing. As the last component they
      // can only name a directory, so a search for a file drops them.
      if (part == "." || part == "..") {
        if (!last || want_directory) found.push_back(Join(directory, part));
        continue;
      }
      for (const std::string& entry : ListDirectory(directory.empty() ? "." : directory)) {
        if (entry == "." || entry == ".." || !EqualIgnoringCase(entry, part)) continue;
        const std::string candidate = Join(directory, entry);
        // Components before the last must be directories even when a file is wanted, or the next
        // round could not list them.
        const bool usable = last && !want_directory ? IsFile(candidate) : IsDirectory(candidate);
        if (usable) found.push_back(candidate);
      }
    }
    candidates = std::move(found);
    if (candidates.empty()) return "";
  }
  // An exact spelling gets no preference in the last component: with GAME.EXE and game.exe in one
  // folder, the result is "" for either name.
  return candidates.size() == 1 ? candidates.front() : "";
}

}  // namespace

std::string FindFileIgnoringCase(const std::string& path) { return FindIgnoringCase(path, false); }

std::string FindDirectoryIgnoringCase(const std::string& path) { return FindIgnoringCase(path, true); }

}  // namespace velkorn
