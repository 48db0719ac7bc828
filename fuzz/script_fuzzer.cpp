// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as a patch script, run through the whole
// dispatcher with a toolkit that cancels every requester, in a folder that
// holds a small executable and a data file for the script's file commands.

#include <cstddef>
#include <cstdint>

#include "fuzz_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  velkorn::fuzz::PutGameAndData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velkorn::test::TScriptedToolkit toolkit(velkorn::fuzz::CancelQuietly);
  velkorn::fuzz::RunScriptText(data, size, toolkit);
  return 0;
}
