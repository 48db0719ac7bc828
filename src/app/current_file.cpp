// SPDX-License-Identifier: GPL-3.0-or-later
// The life of the current file: every command that opens, creates, finishes
// or abandons a file goes through BeginFile and EndFile, so the state that
// belongs to one file is set and cleared in one place.

#include "app/patcher.h"

#include <utility>

#include "image/binary.h"
#include "platform/filesystem.h"

namespace velkorn {

void TPatcher::BeginFile(std::shared_ptr<TBinary> image, const std::string& name, const std::string& url) {
  ClearRelease();
  binary = std::move(image);
  savedPath.clear();
  origin.reset();
  if (binary && toolkit.WantsFileChanges()) origin = OriginOf(*binary, AbsolutePath(url));
  io_name = name;
  io_url = url;
  io_position = 0;
  // Records left by a file that was abandoned belong to that file; the
  // overlap check of this one must not see them.
  PatchList.clear();
}

void TPatcher::EndFile(TFileEnd how) {
  // Only a finished file is reported; an abandoned one changed nothing.
  if (how == TFileEnd::Closed && binary && origin) {
    TFileChanges changes = CompareImages(*origin, *binary, PatchList);
    changes.name = io_name;
    changes.savedTo = savedPath;
    toolkit.FileFinished(std::move(changes));
  }
  origin.reset();
  savedPath.clear();
  // Messages still queued in the image go with it.
  binary.reset();
  if (how == TFileEnd::Abandoned) return;
  io_name.clear();
  io_url.clear();
  io_position = 0;
  PatchList.clear();
}

void TPatcher::ClearRelease() {
  inisection.clear();
  exeversion.clear();
  gotversion = false;
  badversion = false;
  warned_version = false;
}

}  // namespace velkorn
