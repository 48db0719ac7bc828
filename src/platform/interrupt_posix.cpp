// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/interrupt.h"

#include <signal.h>

#include <csignal>
#include <utility>

namespace velkorn {

namespace {

volatile std::sig_atomic_t interrupts = 0;

struct sigaction previousInt = {};
struct sigaction previousTerm = {};

extern "C" void CountInterrupt(int) { interrupts = interrupts + 1; }

}  // namespace

TInterruptCatcher::TInterruptCatcher() {
  struct sigaction action = {};
  action.sa_handler = CountInterrupt;
  sigemptyset(&action.sa_mask);
  // Reads and writes go on after the handler; only the waits notice it.
  action.sa_flags = SA_RESTART;
  // A signal ignored from the start stays ignored: a shell starts
  // background jobs so, that the terminal's Ctrl-C is not for them.
  for (auto [number, previous] : {std::pair{SIGINT, &previousInt}, std::pair{SIGTERM, &previousTerm}}) {
    ::sigaction(number, nullptr, previous);
    if (previous->sa_handler != SIG_IGN) ::sigaction(number, &action, nullptr);
  }
}

TInterruptCatcher::~TInterruptCatcher() {
  ::sigaction(SIGINT, &previousInt, nullptr);
  ::sigaction(SIGTERM, &previousTerm, nullptr);
}

int InterruptCount() { return interrupts; }

}  // namespace velkorn
