#include "app/patcher.h"

// TODO: resource location commands.

namespace velkorn {

int TPatcher::HandleResourcePatch(const std::string&) { return 0; }
int TPatcher::HandleFilenamePatch(const std::string&) { return 0; }

}  // namespace velkorn
