// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a run changed in one finished file: the bytes of the image as it was
// read (or, for a file that %MAKEFILE created, the zero bytes it started as)
// against the bytes it was finished with. Recorded only for a toolkit that
// asks (WantsFileChanges), as it keeps a copy of every file's first bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/patch_info.h"
#include "platform/file_report.h"

namespace velkorn {

class TBinary;

// The first state of a file, kept until it is finished.
struct TFileOrigin {
  std::vector<std::uint8_t> bytes;
  std::string readFrom;
  std::int32_t insertedBytes = 0;
  // An executable's relocated words in its image, ascending.
  std::vector<std::int32_t> relocations;
};

// The first state of the image as it begins to be patched.
TFileOrigin OriginOf(const TBinary& image, const std::string& read_from);

// The changed ranges, neighbouring changed bytes merged into one, with the
// lines of the records that cover each; bytes inserted in front form a range
// of their own. For an executable also the relocations that came and went
// and what followed its image in the file. Linear in the image size, the
// number of records and the lines listed.
TFileChanges CompareImages(const TFileOrigin& origin, const TBinary& image,
                           const std::vector<TPatchInfo>& records);

}  // namespace velkorn
