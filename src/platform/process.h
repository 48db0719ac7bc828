// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Starting another program: always with an argument vector, never through a
// shell, so no argument is ever read as a command.

#include <string>
#include <vector>

namespace velkorn {

// The path of the program a shell would start for `name`: `name` itself when
// it holds a "/", otherwise the first executable file of that name in the
// folders of PATH. "" when there is none.
std::string FindProgram(const std::string& name);

enum class TProgramEnd {
  NotStarted,  // it could not be started
  Exited,      // it ended by itself, with an exit status
  Signal,      // a signal ended it (POSIX)
  Stopped,     // an interrupt came (see interrupt.h) and it was stopped
};

struct TProgramResult {
  TProgramEnd end = TProgramEnd::NotStarted;
  int status = 0;   // Exited: the exit status; Signal: the signal's number
  std::string why;  // NotStarted: the reason; Signal: the signal's name
};

// Runs arguments[0] with the arguments in the folder and waits until it
// ends. An interrupt caught meanwhile (TInterruptCatcher) stops it: it is
// asked to end (SIGTERM), and ended by force a few seconds later or at the
// next interrupt.
TProgramResult RunAndWait(const std::vector<std::string>& arguments, const std::string& folder);

}  // namespace velkorn
