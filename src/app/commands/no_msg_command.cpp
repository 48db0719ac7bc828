// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/patcher.h"
#include "image/executable.h"

namespace velkorn {

// %NOMSG   -- no signature text in the executable when it is written
void TPatcher::NoMsgCommand() {
  if (!CheckFileOpen("%NOMSG", true)) return;
  if (TExecutable* const executable = binary->AsExecutable()) executable->NoMessage = true;
}

}  // namespace velkorn
