// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/win32/wide_text.h"

#include "platform/wide_text.h"

namespace velkorn::win32 {

// One conversion for the whole program: the platform layer's, which reads
// text that is not UTF-8 as Latin-1 rather than as replacement marks.
std::wstring Widen(std::string_view text) { return velkorn::Widen(text); }

std::string Narrow(std::wstring_view text) { return velkorn::Narrow(text); }

std::wstring DecodeRowText(std::string_view text) { return velkorn::Widen(text); }

}  // namespace velkorn::win32
