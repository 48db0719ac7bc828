// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/entry.h"
#include "image/executable.h"
#include "support/run_helpers.h"
#include "unit/lzexe/lzexe_test_helpers.h"

namespace velkorn::test {
namespace {

// NIN 1.0 is catalogued with a load image of 88960 bytes; the packed file's
// own image is far smaller, so only the unpacked size can identify it. Both
// loads go through the unpacker: the candidate search (or a requester would
// be asked) and the opening of the chosen file (or no release is detected).
constexpr std::size_t Nin10ImageBytes = 88960;

TEST(TLzexeExt, IdentifiesAPackedExecutableByItsUnpackedImageSizeAndSavesItUnpacked) {
  StartUp();
  for (const TLzexeVersion version : {TLzexeVersion::V090, TLzexeVersion::V091, TLzexeVersion::V100}) {
    SCOPED_TRACE(LzexeVersionCode(version));
    TTempDir dir;
    TLzexePackLayout layout;
    layout.version = version;
    layout.image = MixedImage(Nin10ImageBytes, 17);
    layout.relocations = {{0x0004, 0x0000}, {0x0020, 0x0000}, {0x0002, 0x1000}, {0x000A, 0x14F0}};
    const std::vector<std::uint8_t> packed = PackLzexe(layout).file;
    const std::string path = dir.Write("SHADOW.EXE", packed);

    TScriptedToolkit toolkit;
    toolkit.confirmAnswers = {false};
    toolkit.fileAnswers = {dir.File("PATCHED.EXE")};
    const std::vector<TRow> rows = RunScript(dir,
                                             "%ext nin\n"
                                             "%version 1.0\n"
                                             "%patch $10 $41 $42\n"
                                             "%patch $20 $1234W\n"
                                             "%end\n",
                                             toolkit);
    EXPECT_EQ(Dump(rows),
              "2|Entering CKPATCH mode for extension NIN\n"
              "2|Executable \"SHADOW.EXE\" opened for patching\n"
              "2|Executable is detected as version \"1.0\"\n"
              "2|NOTE: %VERSION check succeeded at line 2 (current version is \"1.0\")\n"
              "2|Found end command. Parsing stopped at line 5.\n"
              "2|4 Byte(s) accessed, 4 Byte(s) modified in \"SHADOW.EXE\". (mod ratio >= 0.00%)\n"
              "2|Patched file was saved to \"" +
                  dir.File("PATCHED.EXE") + "\"\n");

    // The written file is the unpacked executable with the patches; the
    // patched relocated word at $20 lost its relocation.
    const auto written = TExecutable::LoadFile(dir.File("PATCHED.EXE"));
    ASSERT_TRUE(written);
    std::vector<std::uint8_t> expected = layout.image;
    expected[0x10] = 0x41;
    expected[0x11] = 0x42;
    expected[0x20] = 0x34;
    expected[0x21] = 0x12;
    EXPECT_EQ(written->imagesize, static_cast<std::int32_t>(Nin10ImageBytes));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written->data.begin()));
    for (const std::int32_t offset : {0x4, 0x10002, 0x14F0A})
      EXPECT_TRUE(written->Relocations.Contains(offset)) << offset;
    EXPECT_FALSE(written->Relocations.Contains(0x20));
    EXPECT_TRUE(ReadBytes(path) == packed) << "the packed file stays as it was";
  }
}

}  // namespace
}  // namespace velkorn::test
