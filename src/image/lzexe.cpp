#include "image/lzexe.h"

// TODO: the LZEXE unpacker.

namespace velkorn {

void InitLzexeTables() {}
int UnpackLZEXE(const std::string&, const TStreamPtr&) { return 1; }
int DetectLZEXEFile(const std::string&) { return 0; }

}  // namespace velkorn
