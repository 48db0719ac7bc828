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

// Runs arguments[0] with the arguments in the folder and waits until it
// ends. Returns its exit status; -1 when it could not be started or did not
// end normally, with the reason in `why`.
int RunAndWait(const std::vector<std::string>& arguments, const std::string& folder, std::string& why);

}  // namespace velkorn
