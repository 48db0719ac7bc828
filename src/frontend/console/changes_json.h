// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The document that --changes writes: what a run changed in each finished
// file.

#include <string>
#include <vector>

#include "platform/file_report.h"

namespace velkorn::cli {

// {"files": [{"name": ..., "readFrom": ..., "savedTo": ..., "executable": ...,
//   "sizeBefore": ..., "sizeAfter": ..., "insertedBytes": ...,
//   "changes": [{"offset": N, "old": "HEX", "new": "HEX", "lines": [L, ...]}],
//   "relocationsAdded": [N, ...], "relocationsRemoved": [N, ...],
//   "droppedOverlay": {"fileOffset": N, "bytes": N} or null}]}
// One file and one change a line, so that a diff of two documents reads well.
std::string FormatChanges(const std::vector<TFileChanges>& files);

}  // namespace velkorn::cli
