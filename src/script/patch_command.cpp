#include "app/patcher.h"

// TODO: %PATCH and its value encoding.

namespace velkorn {

int TPatcher::PatchString() { return 0; }
int TPatcher::PatchNumber() { return 0; }
int TPatcher::HandlePatch() { return 0; }

}  // namespace velkorn
