// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/interrupt.h"

#include <atomic>

#include <windows.h>

namespace velkorn {

namespace {

std::atomic<int> interrupts = 0;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI CountInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  ++interrupts;
  return TRUE;
}

}  // namespace

TInterruptCatcher::TInterruptCatcher() { ::SetConsoleCtrlHandler(CountInterrupt, TRUE); }

TInterruptCatcher::~TInterruptCatcher() { ::SetConsoleCtrlHandler(CountInterrupt, FALSE); }

int InterruptCount() { return interrupts; }

}  // namespace velkorn
