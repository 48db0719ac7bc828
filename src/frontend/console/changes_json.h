// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The document that --changes writes: what a run changed in each finished
// file.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_report.h"

namespace velkorn::cli {

// {"files": [{"name": ..., "readFrom": ..., "savedTo": ..., "executable": ...,
//   "sizeBefore": ..., "sizeAfter": ..., "insertedBytes": ...,
//   "changes": [{"offset": N, "old": "HEX", "new": "HEX", "lines": [L, ...]}],
//   "relocationsAdded": [N, ...], "relocationsRemoved": [N, ...],
//   "droppedOverlay": {"fileOffset": N, "bytes": N} or null}]}
// One file and one change a line, so that a diff of two documents reads well.
// The paths are UTF-8; one that is not has its bytes in hex beside it
// ("readFromHex", "savedToHex").
std::string FormatChanges(const std::vector<TFileChanges>& files);

// Receives the document piece by piece; false stops the writing.
using TChangesSink = std::function<bool(std::string_view piece)>;
// The same document, handed to the sink in pieces of some kilobytes, so
// that a large one is never held whole. False when the sink refused a piece.
bool StreamChanges(const std::vector<TFileChanges>& files, const TChangesSink& sink);

}  // namespace velkorn::cli
