// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of velkorn-cli play share: a stand-in for DOSBox and the
// run of play with the copy in a temporary folder of the test's own.

#include <string>
#include <vector>

#include "run/cli_process.h"
#include "support/temp_dir.h"

namespace velkorn::test {

// A stand-in for DOSBox: writes its arguments, one a line, and the folder it
// runs in to ARGS, copies that folder's DEMO.EXE to SEEN and the whole
// folder to MOUNTED.
std::string WriteRecorder(const TTempDir& dir);

// velkorn-cli play with the arguments, started in dir, the copy made in
// dir/tmp.
TCliRun Play(const TTempDir& dir, std::vector<std::string> arguments);

std::vector<std::string> Lines(const std::string& text);

}  // namespace velkorn::test
