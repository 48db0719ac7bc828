// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as a patch script, run through the whole
// dispatcher with a toolkit that cancels every requester, in a folder that
// holds a small executable and a data file for the script's file commands.

#include <cstddef>
#include <cstdint>

#include "fuzz_folder.h"
#include "support/mz_writer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  velkorn::test::TMzLayout layout;
  layout.image = velkorn::test::PatternImage(2048);
  layout.relocations = {{0x10, 0x0}, {0x20, 0x1}};
  const auto game = velkorn::test::BuildMz(layout);
  velkorn::fuzz::Put("GAME.EXE", game.data(), game.size());
  velkorn::fuzz::Put("DATA.BIN", std::string(300, 'd'));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velkorn::test::TScriptedToolkit toolkit(velkorn::fuzz::CancelQuietly);
  velkorn::fuzz::RunScriptText(data, size, toolkit);
  return 0;
}
