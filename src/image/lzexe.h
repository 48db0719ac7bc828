#pragma once

// Unpacking of executables compressed with LZEXE 0.90, 0.91 and 1.00. The
// result is a complete MZ file written into the caller's stream.

#include <cstdint>
#include <string>

#include "platform/stream.h"

namespace velkorn {

// Builds the stub signature tables; called once at start-up.
void InitLzexeTables();

// 0 when the file was unpacked into target (an MZ file from position 0),
// 1 when it is not packed or cannot be unpacked; target is then unusable.
// The target stream is left open.
int UnpackLZEXE(const std::string& source, const TStreamPtr& target);

// Version code 90, 91 or 100 of a packed file; 0 when it is not packed.
int DetectLZEXEFile(const std::string& source);

}  // namespace velkorn
