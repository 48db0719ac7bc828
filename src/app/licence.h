// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velkorn {

// The lines that `--version` prints after the program's name and version,
// in the form GNU programs use.
inline constexpr const char* LicenceNotice =
    "Copyright (C) 2026 the Velkorn developers\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace velkorn
