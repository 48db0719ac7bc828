// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The subcommands of velkorn-cli. Each receives the arguments after its own
// name and returns the exit status.

#include <string>
#include <vector>

namespace velkorn::cli {

int RunScript(const std::vector<std::string>& arguments);     // velkorn-cli [options] SCRIPT
int RunCheck(const std::vector<std::string>& arguments);      // velkorn-cli check [options] SCRIPT
int RunPlay(const std::vector<std::string>& arguments);       // velkorn-cli play [options] SCRIPT
int RunUnlzexe(const std::vector<std::string>& arguments);    // velkorn-cli unlzexe IN OUT
int RunIdentify(const std::vector<std::string>& arguments);   // velkorn-cli identify FILE...
int RunCatalogue(const std::vector<std::string>& arguments);  // velkorn-cli catalogue
int RunDiff(const std::vector<std::string>& arguments);       // velkorn-cli diff ORIGINAL MODIFIED

}  // namespace velkorn::cli
