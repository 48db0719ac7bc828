// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: a user catalogue and a patch script. The input up to its
// first zero byte is the patcher.ini merged over the built-in catalogue, the
// rest the script, run in a folder holding an executable and a data file the
// catalogue can describe. The catalogue's numbers are outside data like the
// script: no value of them may reach undefined behaviour or a long loop.

#include <cstddef>
#include <cstdint>

#include "fuzz_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  velkorn::fuzz::PutGameAndData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const velkorn::fuzz::TSplit input = velkorn::fuzz::SplitAtZero(data, size);
  velkorn::fuzz::Put("patcher.ini", input.first);
  velkorn::test::TScriptedToolkit toolkit(velkorn::fuzz::CancelQuietly);
  velkorn::fuzz::RunScriptText(reinterpret_cast<const std::uint8_t*>(input.second.data()),
                               input.second.size(), toolkit);
  return 0;
}
