// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as the patcher.ini of the current folder,
// merged over the built-in catalogue, then what velkorn-cli identify and
// velkorn-cli catalogue make of it, for a plain and an LZEXE-packed
// executable in the folder.

#include <cstddef>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

#include "frontend/console/commands.h"
#include "fuzz_folder.h"
#include "support/lzexe_packer.h"
#include "support/mz_writer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The commands print their results; only the fuzzer's own report matters.
  const int null = ::open("/dev/null", O_WRONLY);
  if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) return 1;
  ::close(null);
  velkorn::test::TMzLayout layout;
  layout.image = velkorn::test::PatternImage(2048);
  const auto game = velkorn::test::BuildMz(layout);
  velkorn::fuzz::Put("GAME.EXE", game.data(), game.size());
  velkorn::test::TLzexePackLayout packed;
  packed.image = velkorn::test::PatternImage(1500);
  const auto packed_file = velkorn::test::PackLzexe(packed).file;
  velkorn::fuzz::Put("PACKED.EXE", packed_file.data(), packed_file.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velkorn::fuzz::Put("patcher.ini", data, size);
  velkorn::cli::RunIdentify({"GAME.EXE", "PACKED.EXE"});
  velkorn::cli::RunCatalogue({});
  return 0;
}
