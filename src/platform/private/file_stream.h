// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Opening a file as a stream, implemented once per operating system. Not for
// use outside src/platform/.

#include <string>

#include "platform/stream.h"

namespace velkorn {

// A buffered stream on a file opened for reading (regular files only) or for
// writing (created or truncated); null when that fails.
TStreamPtr OpenFile(const std::string& path, TOpenMode mode);

}  // namespace velkorn
