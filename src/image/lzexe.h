// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Unpacking of executables compressed with LZEXE 0.90, 0.91 and 1.00. The
// result is a complete MZ file written into the caller's stream: the 28-byte
// header, the relocation table from offset 28, zeros up to a multiple of 512
// bytes, then the unpacked load image.
//
// Nothing here reports to the user: a file that is not packed, or whose
// packed data is damaged, is simply loaded as stored by the caller.

#include <cstdint>
#include <string>

#include "platform/stream.h"

namespace velkorn {

enum class TLzexeStatus {
  Unpacked,
  NotPacked,           // no MZ file, or no known LZEXE stub at its entry point
  CannotOpen,          // the source or the target could not be opened
  DamagedRelocations,  // the packed relocation table ends early or overflows
  DamagedData,         // the compressed image ends early or refers before its start
  TooLarge,            // the unpacked file does not fit into the target
};

struct TLzexeResult {
  TLzexeStatus status = TLzexeStatus::NotPacked;
  int version = 0;                   // 90, 91 or 100 once a stub was recognised
  std::int64_t relocationCount = 0;  // entries written when unpacked
  std::int64_t loadSize = 0;         // image bytes written when unpacked
};

// The stub signature tables are compile-time constants; kept as a start-up
// step so the order of start-up stays as it is documented.
void InitLzexeTables();

// 0 when the file was unpacked into target (an MZ file from position 0),
// 1 when it is not packed or cannot be unpacked; target is then unusable.
// The target stream is left open; it is written through a view.
int UnpackLZEXE(const std::string& source, const TStreamPtr& target);
// The same with the packed file in a stream, read from its start.
int UnpackLZEXE(const TStreamPtr& source, const TStreamPtr& target);

// As UnpackLZEXE, saying why a file was not unpacked.
TLzexeResult UnpackLzexeWithStatus(const std::string& source, const TStreamPtr& target);
TLzexeResult UnpackLzexeWithStatus(const TStreamPtr& source, const TStreamPtr& target);

// Version code 90, 91 or 100 of a packed file; 0 when it is not packed.
int DetectLZEXEFile(const std::string& source);

// A version code as LZEXE names its versions ("0.90", "0.91", "1.00"); "?"
// for any other code.
std::string LzexeVersionText(int version);

}  // namespace velkorn
