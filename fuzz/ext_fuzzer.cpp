// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: a whole %EXT run on one fuzzed executable, named as the
// release pattern wants, in a folder of its own. The first input byte
// chooses the form: even, the rest of the input is the file itself; odd, the
// rest is a load image that is LZEXE-packed first. The catalogue names a
// release of exactly the image size the file loads with, so every
// executable that loads is identified and patched, dumped and saved.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/load_executable.h"
#include "fuzz_folder.h"
#include "image/executable.h"
#include "support/lzexe_packer.h"

namespace {

constexpr const char* Script =
    "%EXT FZ\n"
    "%VERSION 1\n"
    "%PATCH 0 1 $1234RW \"ab\" $0102RL\n"
    "%LEVEL.NAME 0 Hi\n"
    "%EGAHEAD DATA.BIN\n"
    "%GAMEMAPS MAPS.X\n"
    "%NEWPARAS 1\n"
    "%PATCH $10 $FFFFW\n"
    "%DUMPBASE $800\n"
    "%DUMP d.bin\n"
    "%END\n";

std::string Catalogue(std::int32_t image_bytes) {
  return "[FZ]\nexefile = GAME*.EXE\nknown versions = 1\nversion[0] = 1\n[FZ::1]\nexesize = " +
         std::to_string(image_bytes) +
         "\nname.offset[0] = 4\nname.maxsize[0] = 8\negahead.offset = 12\negahead.maxsize = 16\n"
         "gamemaps.offset = 40\ngamemaps.maxsize = 9\n";
}

// The catalogue is written only when the image size changes: most inputs
// keep the size of the one before.
void PutCatalogue(std::int32_t image_bytes) {
  static std::optional<std::int32_t> written;
  if (written == image_bytes) return;
  velkorn::fuzz::Put("patcher.ini", Catalogue(image_bytes));
  written = image_bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  velkorn::fuzz::Put("DATA.BIN", std::string(20, 'd'));
  velkorn::fuzz::Put("script.pat", Script);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string& folder = velkorn::fuzz::Folder();
  std::vector<std::uint8_t> file;
  // The size of the load image the file gives: a packed image unpacks to
  // itself, any other file is loaded to see.
  std::int32_t image_bytes = 0;
  if (data[0] % 2 == 0) {
    file.assign(data + 1, data + size);
  } else {
    velkorn::test::TLzexePackLayout layout;
    layout.image.assign(data + 1, data + size);
    if (layout.image.empty()) return 0;
    file = velkorn::test::PackLzexe(layout).file;
    image_bytes = static_cast<std::int32_t>(layout.image.size());
  }
  velkorn::fuzz::Put("GAME1.EXE", file.data(), file.size());
  if (data[0] % 2 == 0) {
    const auto image = velkorn::LoadExecutable(folder + "GAME1.EXE");
    image_bytes = image ? image->imagesize : 0;
  }
  PutCatalogue(image_bytes);

  velkorn::test::TScriptedToolkit toolkit(velkorn::fuzz::CancelQuietly);
  // The dump, then the save of the finished file; the overlap check is run.
  toolkit.fileAnswers = {folder + "d.bin", folder + "out.exe"};
  toolkit.confirmAnswers = {true};
  velkorn::fuzz::RunScriptFile("script.pat", toolkit);
  return 0;
}
