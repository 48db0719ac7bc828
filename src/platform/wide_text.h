// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// At the Win32 boundary: Velkorn's strings are UTF-8, the system's calls
// take UTF-16, and its error codes are told as the C library's errno values
// so that messages read as on Linux. Only code for Windows uses these.

#include <string>
#include <string_view>

namespace velkorn {

// UTF-16 of a text; a text that is not UTF-8 is read as one Latin-1
// character per byte, as the log shows it, so no name turns into "?".
std::wstring Widen(std::string_view text);
// UTF-8 of a UTF-16 text (an unpaired surrogate becomes U+FFFD).
std::string Narrow(std::wstring_view text);

// The errno value for a GetLastError() code (EIO for the unusual ones).
int ErrnoOf(unsigned long error);

}  // namespace velkorn
