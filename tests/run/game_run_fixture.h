// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whole runs against synthetic game executables: an MZ file whose load image
// has the size that identifies a catalogued release, filled with a known
// pattern, named as the release's exefile pattern expects and placed next to
// the script. The patched file is saved as patched.exe.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/entry.h"
#include "support/mz_writer.h"
#include "support/run_helpers.h"

namespace velkorn::test {

struct TRelease {
  std::string ext;
  std::string exe;
  std::int32_t imageBytes = 0;
};

inline const TRelease Ck1v11{"CK1", "KEEN1.EXE", 99762};
inline const TRelease Ck1v131{"CK1", "KEEN1.EXE", 99972};
inline const TRelease Ck2v131{"CK2", "KEEN2.EXE", 118160};
inline const TRelease Ck4v14{"CK4", "KEEN4E.EXE", 251712};
inline const TRelease Ck5Cga14{"CK5", "KEEN5C.EXE", 244496};
inline const TRelease Ck6v15{"CK6", "KEEN6E.EXE", 259632};
inline const TRelease Kdr113{"KDR", "KDREAMS.EXE", 206368};
inline const TRelease Bm1v11{"BM1", "BMENACE1.EXE", 223600};

class TGameRunTest : public ::testing::Test {
 protected:
  void SetUp() override { StartUp(); }

  void WriteGame(const TRelease& release) {
    original = PatternImage(static_cast<std::size_t>(release.imageBytes));
    TMzLayout layout;
    layout.image = original;
    dir.Write(release.exe, BuildMz(layout));
  }

  // Runs the script; the overlap check is offered and answered with
  // check_overlaps, and the finished file is saved as patched.exe.
  std::string Run(const std::string& script, bool check_overlaps = false) {
    toolkit.confirmAnswers.push_back(check_overlaps);
    toolkit.fileAnswers.push_back(dir.File("patched.exe"));
    return Dump(RunScript(dir, script, toolkit));
  }

  // The rows the patch commands gave: those after the release was detected
  // and before the statistics of the finished file.
  std::string CommandRows() const {
    std::string text;
    bool inside = false;
    for (const TRow& row : toolkit.rows) {
      if (row.text.rfind("Executable is detected as version ", 0) == 0) {
        inside = true;
        continue;
      }
      if (row.text == "Reached end of patch script file." || row.text.rfind("Found end command.", 0) == 0 ||
          row.text.rfind("Patching \"", 0) == 0) {
        break;
      }
      if (inside) text += std::to_string(row.severity) + "|" + row.text + "\n";
    }
    return text;
  }

  // The load image of patched.exe.
  std::vector<std::uint8_t> Saved() const {
    const std::vector<std::uint8_t> file = ReadBytes(dir.File("patched.exe"));
    if (file.size() < 10) return {};
    const std::size_t header_bytes = (file[8] | (file[9] << 8)) * 16u;
    if (file.size() < header_bytes) return {};
    return {file.begin() + static_cast<std::ptrdiff_t>(header_bytes), file.end()};
  }

  // Bytes of the saved image at offset, for a comparison with what was
  // expected there.
  std::string SavedAt(std::int32_t offset, std::size_t count) const {
    const std::vector<std::uint8_t> image = Saved();
    const auto at = static_cast<std::size_t>(offset);
    if (at + count > image.size()) return "<out of image>";
    return {image.begin() + static_cast<std::ptrdiff_t>(at),
            image.begin() + static_cast<std::ptrdiff_t>(at + count)};
  }
  std::string OriginalAt(std::int32_t offset, std::size_t count) const {
    const auto at = static_cast<std::size_t>(offset);
    return {original.begin() + static_cast<std::ptrdiff_t>(at),
            original.begin() + static_cast<std::ptrdiff_t>(at + count)};
  }

  // Every byte outside [offset, offset + count) is as it was.
  ::testing::AssertionResult UnchangedOutside(std::int32_t offset, std::size_t count) const {
    const std::vector<std::uint8_t> image = Saved();
    if (image.size() != original.size())
      return ::testing::AssertionFailure() << "image size " << image.size();
    for (std::size_t i = 0; i < image.size(); ++i) {
      const bool inside =
          i >= static_cast<std::size_t>(offset) && i < static_cast<std::size_t>(offset) + count;
      if (!inside && image[i] != original[i])
        return ::testing::AssertionFailure() << "byte " << i << " changed";
    }
    return ::testing::AssertionSuccess();
  }

  TTempDir dir;
  TScriptedToolkit toolkit;
  std::vector<std::uint8_t> original;
};

inline std::string Bytes(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace velkorn::test
