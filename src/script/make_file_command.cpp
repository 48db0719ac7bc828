#include "app/patcher.h"

// TODO: %MAKEFILE and %NOMSG.

namespace velkorn {

void TPatcher::MakeFileCommand() {}
void TPatcher::NoMsgCommand() {}

}  // namespace velkorn
