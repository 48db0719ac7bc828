// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "run/cli_process.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

const std::string SourceDir = VELKORN_SOURCE_DIR;

std::string Hex(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    text += Digits[bytes[i] >> 4];
    text += Digits[bytes[i] & 15];
  }
  return text;
}

// The load image of an MZ file: everything after its header paragraphs.
std::vector<std::uint8_t> LoadImage(const std::vector<std::uint8_t>& file) {
  const std::size_t header_bytes = (file.at(8) | file.at(9) << 8) * 16u;
  return {file.begin() + static_cast<std::ptrdiff_t>(header_bytes), file.end()};
}

// The document agrees with comparing the files on disk byte by byte: the
// saved image is the original behind the inserted paragraphs, and every run
// of differing bytes is one change with its old and new bytes.
TEST(VelkornCliChanges, DemoChangesAreWhatAByteComparisonOfTheFilesFinds) {
  TTempDir dir;
  std::filesystem::copy(SourceDir + "/examples/demo", dir.File("demo"));
  const TCliResult result = RunCli({"-o", "out/", "--changes", "changes.json", "demo.pat"}, dir.File("demo"));
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::vector<std::uint8_t> before = LoadImage(ReadBytes(dir.File("demo/DEMO.EXE")));
  const std::vector<std::uint8_t> after = LoadImage(ReadBytes(dir.File("demo/out/DEMO.EXE")));
  ASSERT_GT(after.size(), before.size());
  const std::size_t inserted = after.size() - before.size();

  std::vector<std::string> expected = {"{\"offset\": 0, \"old\": \"\", \"new\": \"" +
                                       Hex(after, 0, inserted) + "\""};
  for (std::size_t at = inserted; at < after.size();) {
    if (after[at] == before[at - inserted]) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < after.size() && after[at] != before[at - inserted]) ++at;
    expected.push_back("{\"offset\": " + std::to_string(start) + ", \"old\": \"" +
                       Hex(before, start - inserted, at - inserted) + "\", \"new\": \"" +
                       Hex(after, start, at) + "\"");
  }
  const std::string document = ReadText(dir.File("demo/changes.json"));
  EXPECT_NE(document.find("{\"name\": \"DEMO.EXE\", \"readFrom\": \"" +
                          InJson(NativePath(dir.File("demo/DEMO.EXE"))) +
                          "\", \"savedTo\": \"out/DEMO.EXE\", \"executable\": true, \"sizeBefore\": " +
                          std::to_string(before.size()) + ", \"sizeAfter\": " + std::to_string(after.size()) +
                          ", \"insertedBytes\": " + std::to_string(inserted) + ", \"changes\": ["),
            std::string::npos)
      << document;
  std::size_t found = 0;
  std::size_t position = 0;
  for (const std::string& change : expected) {
    SCOPED_TRACE(change);
    const std::size_t at = document.find("    " + change + ", \"lines\": [", position);
    ASSERT_NE(at, std::string::npos) << document;
    position = at + 1;
    ++found;
  }
  // No change beyond those: one line each.
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = document.find("{\"offset\": ", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, found);
  // The patch lines of the script: the message (17) and its overwrite (22).
  EXPECT_NE(document.find(", \"lines\": [17, 22]}"), std::string::npos) << document;
}

TEST(VelkornCliChanges, WholeDocumentOfTwoDataFilesAndACheck) {
  TTempDir dir;
  dir.Write("old.bin", std::string("ABCDEFGH"));
  const std::string script = dir.Write("s.pat",
                                       "%FILE old.bin 8\n"
                                       "%PATCH 1 \"x\"\n"
                                       "%PATCH 2 \"y\" $44\n"  // the D stays as it was
                                       "%PATCH 6 $47\n"        // so does the G
                                       "%MAKEFILE new.bin 4\n"
                                       "%PATCH 2 $FF\n"
                                       "%END\n");
  const TCliResult run = RunCli({"--changes", "ch.json", "-o", "out/", script}, dir.Path());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::string saved = ReadText(dir.File("ch.json"));
  EXPECT_EQ(
      saved,
      "{\"files\": [\n"
      "  {\"name\": \"old.bin\", \"readFrom\": \"" +
          InJson(NativePath(dir.File("old.bin"))) +
          "\", \"savedTo\": \"out/old.bin\", \"executable\": false, \"sizeBefore\": 8, \"sizeAfter\": 8, "
          "\"insertedBytes\": 0, \"changes\": [\n"
          "    {\"offset\": 1, \"old\": \"4243\", \"new\": \"7879\", \"lines\": [2, 3]}\n"
          "  ], \"relocationsAdded\": [], \"relocationsRemoved\": [], \"droppedOverlay\": null},\n"
          "  {\"name\": \"new.bin\", \"readFrom\": null, \"savedTo\": \"out/new.bin\", \"executable\": "
          "false, "
          "\"sizeBefore\": 4, \"sizeAfter\": 4, \"insertedBytes\": 0, \"changes\": [\n"
          "    {\"offset\": 2, \"old\": \"00\", \"new\": \"FF\", \"lines\": [6]}\n"
          "  ], \"relocationsAdded\": [], \"relocationsRemoved\": [], \"droppedOverlay\": null}\n"
          "]}\n");

  // check records the same changes, with nothing saved.
  const TCliResult check = RunCli({"check", "--changes", "checked.json", script}, dir.Path());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  std::string unsaved = saved;
  for (const char* name : {"\"out/old.bin\"", "\"out/new.bin\""}) {
    unsaved.replace(unsaved.find(name), std::string(name).size(), "null");
  }
  EXPECT_EQ(ReadText(dir.File("checked.json")), unsaved);

  const TCliResult nowhere = RunCli({"check", "--changes", "no/dir/c.json", script}, dir.Path());
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.err, "velkorn-cli: cannot write \"no/dir/c.json\": No such file or directory\n");
}

}  // namespace
}  // namespace velkorn::test
