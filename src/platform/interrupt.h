// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The user's request to stop (Ctrl-C; SIGINT and SIGTERM on POSIX systems,
// the console's Ctrl-C and Ctrl-Break on Windows), caught instead of ending
// the program at once, so that it can stop the program it started and
// remove what it made.

namespace velkorn {

// While one lives, an interrupt is counted instead of ending the program;
// the handlers before it come back when it goes. One at a time.
class TInterruptCatcher {
 public:
  TInterruptCatcher();
  ~TInterruptCatcher();
  TInterruptCatcher(const TInterruptCatcher&) = delete;
  TInterruptCatcher& operator=(const TInterruptCatcher&) = delete;
};

// The interrupts caught since the program started; 0 when none came.
int InterruptCount();

}  // namespace velkorn
