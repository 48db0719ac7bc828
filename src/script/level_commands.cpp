#include "app/patcher.h"

// TODO: level text commands.

namespace velkorn {

int TPatcher::HandleLevelStringPatch(const std::string&) { return 0; }
int TPatcher::HandleVorticonsHintPatch() { return 0; }

}  // namespace velkorn
