// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/candidates.h"

#include "catalogue/catalogue.h"
#include "catalogue/file_listing.h"
#include "catalogue/load_executable.h"
#include "image/binary.h"
#include "platform/filesystem.h"
#include "stream/text.h"

namespace velkorn {

// Judges the files a search found and returns those that suit the mode, in the order given. Data
// files are judged by file size alone; in the other modes each executable is loaded, shown to
// `loaded`, and then judged by its image size or by the catalogue through FindReleases. The files
// passed over are noted with a reason for the requester. SelectDosCandidates puts the files found
// without regard to letter case through the same judgement and adds to the caller's list of
// reasons.
std::vector<std::string> SelectCandidates(const TIniParser& ini, const std::vector<std::string>& candidates,
                                          std::int32_t size, TTargetMode mode, const std::string& ext,
                                          const TCandidateLoaded& loaded, TDropped* dropped) {
  // Why a file was passed over, for the requester that follows.
  const auto drop = [&](const std::string& candidate, const std::string& why) {
    // A candidate that is not an existing file gets no reason, as there is no file to explain.
    if (!dropped || !IsFile(candidate)) return;
    // The same file found as written and next to the script is one file.
    const std::string key = PathKey(candidate);
    for (const auto& [known, text] : *dropped) {
      if (known == key) return;
    }
    dropped->emplace_back(key, Quoted(candidate) + why);
  };
  std::vector<std::string> selected;
  for (const std::string& candidate : candidates) {
    // A release executable over the image limit is not a release of any game.
    if (mode == TTargetMode::Release && FileSize(candidate) > MaxImageBytes) {
      // Decided from the file size before LoadExecutable, so an oversized file is not read into
      // memory just to be refused.
      drop(candidate, " is too large for a game executable");
      continue;
    }
    if (mode == TTargetMode::DataFile) {
      // A size of -1 takes a data file of any length.
      if (size == -1 || FileSize(candidate) == size) {
        selected.push_back(candidate);
      } else {
        drop(candidate, " has " + std::to_string(FileSize(candidate)) + " bytes, the script expects " +
                            std::to_string(size));
      }
      continue;
    }
    const auto image = LoadExecutable(candidate);
    if (!image) {
      drop(candidate, " is not a DOS executable");
      continue;
    }
    // Comes before the verdict, so the caller also sees images that turn out not to fit.
    if (loaded) loaded(*image);
    // In Release mode `size` plays no part, and one match is enough, hence the limit of 1.
    // Otherwise -1 fits every image.
    const bool fits = mode == TTargetMode::Release ? !FindReleases(ini, ext, image->imagesize, 1).empty()
                                                   : size == -1 || size == image->imagesize;
    if (fits) {
      selected.push_back(candidate);
    } else if (mode == TTargetMode::Release) {
      drop(candidate, UnknownReleaseText(ext, image->imagesize));
    } else {
      drop(candidate, " has a load image of " + std::to_string(image->imagesize) +
                          " bytes, the script expects " + std::to_string(size));
    }
  }
  return selected;
}

std::vector<std::string> SelectDosCandidates(const TIniParser& ini, const std::string& path,
                                             std::int32_t size, TTargetMode mode, const std::string& ext,
                                             const TCandidateLoaded& loaded, TDropped& dropped) {
  const std::vector<std::string> found = ListMatchingFilesIgnoringCase(path);
  // The lists are compared whole. If the path as written finds only A.EXE and this search finds
  // A.EXE and a.exe, both are judged, A.EXE for a second time; a reason already in `dropped` for
  // it is not added again.
  if (found.empty() || found == ListMatchingFiles(path)) return {};
  return SelectCandidates(ini, found, size, mode, ext, loaded, &dropped);
}

}  // namespace velkorn
