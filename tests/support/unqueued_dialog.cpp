// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted toolkit as the tests construct it: a requester or confirm box
// the test did not queue an answer for is a failure of that test.

#include <gtest/gtest.h>

#include "support/scripted_toolkit.h"

namespace velkorn::test {
namespace {

void FailTheTest(const TDialog& dialog) {
  ADD_FAILURE() << "unqueued " << dialog.kind << " dialog \"" << dialog.prompt
                << "\" (queue \"\" or false to expect a cancel)";
}

}  // namespace

TScriptedToolkit::TScriptedToolkit() : unqueuedHandler(FailTheTest) {}

}  // namespace velkorn::test
