// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "run/cli_process.h"
#include "support/lzexe_packer.h"
#include "support/mz_writer.h"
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

// The document is the user's file as much as a save is: an existing file is
// replaced only with --overwrite, and never one the run reads or writes.
// What can be known before the run ends it there (status 2, nothing run);
// the rest is found at the end (status 1, the document not written).
TEST(VelkornCliChanges, NeverReplacesAFileTheRunReadsOrWrites) {
  const std::string script =
      "%FILE data.bin 4\n"
      "%PATCHFILE 1 src.bin\n"
      "%DUMP dump.bin\n"
      "%END\n";
  const struct {
    std::vector<std::string> arguments;
    std::string target;  // the --changes path, in the folder of the script
    int status;
    std::string err;
  } cases[] = {
      {{"check"},
       "s.pat",
       2,
       "velkorn-cli check: not writing the --changes document over \"s.pat\": it is the patch script\n"},
      {{"check", "--overwrite"},
       "s.pat",
       2,
       "velkorn-cli check: not writing the --changes document over \"s.pat\": it is the patch script\n"},
      {{"check"},
       "old.json",
       2,
       "velkorn-cli check: not replacing existing file \"old.json\" (use --overwrite)\n"},
      {{"check"}, "folder", 2, "velkorn-cli check: not replacing directory \"folder\"\n"},
      {{"check", "--overwrite", "--open", "src.bin"},
       "src.bin",
       2,
       "velkorn-cli check: not writing the --changes document over \"src.bin\": the run reads that file\n"},
      {{"-o", "out.bin"},
       "out.bin",
       2,
       "velkorn-cli: not writing the --changes document over \"out.bin\": the run writes that file\n"},
      {{"check", "--overwrite"},
       "data.bin",
       1,
       "velkorn-cli: not writing the --changes document over \"data.bin\": the run reads that file\n"},
      {{"check", "--overwrite"},
       "src.bin",
       1,
       "velkorn-cli: not writing the --changes document over \"src.bin\": the run reads that file\n"},
      {{"--overwrite", "-o", "out/", "--dump-dir", "dumps"},
       "out/data.bin",
       1,
       "velkorn-cli: dump written to \"dumps/dump.bin\"\n"
       "velkorn-cli: not writing the --changes document over \"out/data.bin\": the run writes that file\n"},
      {{"-o", "out/", "--dump-dir", "dumps"},
       "dumps/dump.bin",
       1,
       "velkorn-cli: dump written to \"dumps/dump.bin\"\n"
       "velkorn-cli: not writing the --changes document over \"dumps/dump.bin\": the run writes that file\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.target + " " + std::to_string(test.status));
    TTempDir dir;
    dir.Write("s.pat", script);
    dir.Write("data.bin", std::string("ABCD"));
    dir.Write("src.bin", std::string("xy"));
    dir.Write("old.json", std::string("{}"));
    std::filesystem::create_directories(dir.File("folder"));
    std::filesystem::create_directories(dir.File("out"));
    std::filesystem::create_directories(dir.File("dumps"));
    const auto content = [&] { return IsFile(dir.File(test.target)) ? ReadText(dir.File(test.target)) : ""; };
    const std::string before = content();
    std::vector<std::string> arguments = test.arguments;
    arguments.insert(arguments.end(), {"--no-color", "-q", "--changes", test.target, "s.pat"});
    if (arguments.front() != "check") arguments.insert(arguments.begin(), "--no-overlap-check");
    const TCliResult result = RunCli(arguments, dir.Path());
    EXPECT_EQ(result.status, test.status) << result.out;
    EXPECT_EQ(result.err, test.err);
    if (test.status == 2) {
      EXPECT_EQ(result.out, "");  // nothing ran
    }
    const std::string after = content();
    EXPECT_EQ(after.find("{\"files\""), std::string::npos) << after;
    if (!before.empty()) {
      EXPECT_EQ(after, before);
    }
  }
}

// "--changes -": the document on standard output, and on standard error
// what a run with a file for it writes to both, in the same order.
TEST(VelkornCliChanges, DocumentOnStandardOutputSendsTheRowsToStandardError) {
  TTempDir dir;
  dir.Write("data.bin", std::string("ABCD"));
  dir.Write("s.pat", "%FILE data.bin 4\n%PATCH 1 $58\n%DUMP d.bin\n%END\n");
  for (const std::vector<std::string>& command : {std::vector<std::string>{"check"}, {"--json"}}) {
    std::vector<std::string> to_file = command;
    to_file.insert(to_file.end(), {"--changes", "c.json", "s.pat"});
    std::vector<std::string> to_stdout = command;
    to_stdout.insert(to_stdout.end(), {"--changes", "-", "s.pat"});
    TCliRun run_with_file;
    run_with_file.arguments = to_file;
    run_with_file.directory = dir.Path();
    run_with_file.errorToOutput = true;
    const TCliResult with_file = RunCli(run_with_file);
    const TCliResult with_dash = RunCli(to_stdout, dir.Path());
    EXPECT_EQ(with_dash.status, with_file.status);
    EXPECT_EQ(with_dash.out, ReadText(dir.File("c.json")));
    EXPECT_EQ(with_dash.err, with_file.out);
    EXPECT_NE(with_dash.err.find("Parsing stopped at line 4"), std::string::npos) << with_dash.err;
    EXPECT_FALSE(PathExists(dir.File("-")));
    std::filesystem::remove(dir.File("c.json"));
  }
}

// Paths are written as UTF-8 once, as the system names them, so that a tool
// that opens readFrom or savedTo finds the file.
TEST(VelkornCliChanges, PathsAreTheSystemsNamesInUtf8) {
  TTempDir dir;
  const std::string folder = DirectoryPart(dir.Write("J\xC3\xB6rg mods/data.bin", std::string("ABCD")));
  dir.Write("J\xC3\xB6rg mods/s.pat", "%FILE data.bin 4\n%PATCH 0 $58\n%END\n");
  const TCliResult result =
      RunCli({"--no-overlap-check", "-o", "caf\xC3\xA9.bin", "--changes", "c.json", "s.pat"}, folder);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(ReadText(folder + "/c.json")
                .find("{\"name\": \"data.bin\", \"readFrom\": \"" + InJson(NativePath(folder + "/data.bin")) +
                      "\", \"savedTo\": \"caf\xC3\xA9.bin\", \"executable\": false,"),
            std::string::npos)
      << ReadText(folder + "/c.json");
}

// A word written over a relocated segment value with the bytes it holds
// changes no byte, yet DOS no longer relocates it: the saved demo prints
// garbage. The entry names the relocation, at the word's offset in the
// saved image (1 in the original, behind the 32 inserted bytes), and the
// segment value that %NEWPARAS no longer raised is no change either.
TEST(VelkornCliChanges, DemoNamesTheRelocationThatAWordPatchRemoved) {
  TTempDir dir;
  std::filesystem::copy(SourceDir + "/examples/demo", dir.File("demo"));
  std::string script = ReadText(dir.File("demo/demo.pat"));
  const std::string open = "%EXEFILE DEMO.EXE -1\n";
  script.insert(script.find(open) + open.size(), "%PATCH $1 $0002W\n");
  dir.Write("demo/demo.pat", script);
  const TCliResult result = RunCli({"check", "--changes", "changes.json", "demo.pat"}, dir.File("demo"));
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(ReadText(dir.File("demo/changes.json")),
            "{\"files\": [\n"
            "  {\"name\": \"DEMO.EXE\", \"readFrom\": \"" +
                InJson(NativePath(dir.File("demo/DEMO.EXE"))) +
                "\", \"savedTo\": null, \"executable\": true, \"sizeBefore\": 96, \"sizeAfter\": 128, "
                "\"insertedBytes\": 32, \"changes\": [\n"
                "    {\"offset\": 0, \"old\": \"\", \"new\": "
                "\"50617463686564206279207468652064656D6F2E000000000000000000000000\", \"lines\": [33]},\n"
                "    {\"offset\": 75, \"old\": \"7468652056656C6B6F726E206465\", \"new\": "
                "\"56656C6B6F726E3A207468697320\", \"lines\": [18]},\n"
                "    {\"offset\": 90, \"old\": \"6F2070726F6772616D2E0D0A24000000000000000000\", \"new\": "
                "\"6573736167652077617320504154434845442E0D0A24\", \"lines\": [18, 23]}\n"
                "  ], \"relocationsAdded\": [], \"relocationsRemoved\": [33], \"droppedOverlay\": null}\n"
                "]}\n");
}

// Relocations that a word patch ends and one that it makes, and the one
// that %NEWPARAS drops because it starts on the high byte of another
// relocated word; all as offsets in the grown image.
TEST(VelkornCliChanges, RelocationsAddedAndRemovedAreOffsetsOfTheSavedImage) {
  TTempDir dir;
  TMzLayout layout;
  layout.image = PatternImage(64);
  layout.relocations = {{0x0004, 0}, {0x0008, 0}, {0x0009, 0}, {0x0001, 0x0001}};  // 4, 8, 9 and 0x11
  dir.Write("GAME.EXE", BuildMz(layout));
  const std::string script = dir.Write("s.pat",
                                       "%EXEFILE GAME.EXE 64\n"
                                       "%PATCH $4 $1111W\n"
                                       "%PATCH $20 $0001RW\n"
                                       "%NEWPARAS 1\n"
                                       "%END\n");
  const TCliResult result = RunCli({"check", "--changes", "c.json", script}, dir.Path());
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const std::string document = ReadText(dir.File("c.json"));
  EXPECT_NE(document.find("\n  ], \"relocationsAdded\": [48], \"relocationsRemoved\": [20, 25], "
                          "\"droppedOverlay\": null}\n]}\n"),
            std::string::npos)
      << document;
}

// Bytes behind the load image (an overlay the program reads from its own
// file) are not written back: the entry says where they began in the file
// read and how many there were, for a packed file those behind the packed
// image; check --strict fails on them, with the reason on standard error.
TEST(VelkornCliChanges, DroppedOverlayIsListedAndFailsAStrictCheck) {
  TMzLayout plain;
  plain.image = PatternImage(64);
  TLzexePackLayout packed;
  packed.image = PatternImage(64);
  struct TCase {
    const char* name;
    std::vector<std::uint8_t> file;
    std::size_t overlayBytes;
  };
  const TCase cases[] = {
      {"plain", BuildMz(plain), 46},
      {"LZEXE-packed", PackLzexe(packed).file, 46},
      {"without overlay", BuildMz(plain), 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    std::vector<std::uint8_t> file = c.file;
    file.insert(file.end(), c.overlayBytes, 0x5A);
    dir.Write("GAME.EXE", file);
    const std::string script = dir.Write("s.pat", "%EXEFILE GAME.EXE 64\n%PATCH $10 $41\n%END\n");
    const std::string offset = std::to_string(c.file.size());

    const TCliResult strict = RunCli({"check", "--strict", "--changes", "c.json", script}, dir.Path());
    const std::string advice =
        "velkorn-cli: \"GAME.EXE\": the 46 bytes after its load image (at file offset " + offset +
        ") are not kept in the patched file\n";
    if (c.overlayBytes > 0) {
      EXPECT_EQ(strict.status, 1) << strict.out << strict.err;
      EXPECT_NE(strict.err.find(advice), std::string::npos) << strict.err;
      // The reason is a warning row of the check as well.
      EXPECT_NE(strict.out.find("\nwarning: " + advice.substr(std::string("velkorn-cli: ").size())),
                std::string::npos)
          << strict.out;
      EXPECT_NE(ReadText(dir.File("c.json"))
                    .find("\"droppedOverlay\": {\"fileOffset\": " + offset + ", \"bytes\": 46}}\n]}\n"),
                std::string::npos)
          << ReadText(dir.File("c.json"));
    } else {
      EXPECT_EQ(strict.status, 0) << strict.out << strict.err;
      EXPECT_EQ(strict.err.find("not kept"), std::string::npos) << strict.err;
      EXPECT_NE(ReadText(dir.File("c.json")).find("\"droppedOverlay\": null}\n]}\n"), std::string::npos);
    }
    // Without --strict an overlay fails nothing.
    EXPECT_EQ(RunCli({"check", script}, dir.Path()).status, 0);
  }
}

// A document larger than the pieces it is written in: a change of 40,000
// bytes (80,000 hex digits in one line) and 3,000 changes after it.
TEST(VelkornCliChanges, LargeDocumentIsWrittenWhole) {
  TTempDir dir;
  dir.Write("data.bin", std::vector<std::uint8_t>(70000, 0));
  dir.Write("block.bin", std::vector<std::uint8_t>(40000, 0xAA));
  std::string script = "%FILE data.bin 70000\n%PATCHFILE 0 block.bin\n";
  std::string expected_changes = "    {\"offset\": 0, \"old\": \"" + std::string(80000, '0') +
                                 "\", \"new\": \"" + std::string(80000, 'A') + "\", \"lines\": [2]}";
  for (int i = 0; i < 3000; ++i) {
    const int offset = 50000 + 2 * i;
    script += "%PATCH " + std::to_string(offset) + " 255\n";
    expected_changes += ",\n    {\"offset\": " + std::to_string(offset) +
                        ", \"old\": \"00\", \"new\": \"FF\", \"lines\": [" + std::to_string(3 + i) + "]}";
  }
  script += "%END\n";
  const TCliResult result = RunCli({"check", "--changes", "c.json", dir.Write("s.pat", script)}, dir.Path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(
      ReadText(dir.File("c.json")),
      "{\"files\": [\n  {\"name\": \"data.bin\", \"readFrom\": \"" +
          InJson(NativePath(dir.File("data.bin"))) +
          "\", \"savedTo\": null, \"executable\": false, \"sizeBefore\": 70000, \"sizeAfter\": 70000, "
          "\"insertedBytes\": 0, \"changes\": [\n" +
          expected_changes +
          "\n  ], \"relocationsAdded\": [], \"relocationsRemoved\": [], \"droppedOverlay\": null}\n]}\n");
}

}  // namespace
}  // namespace velkorn::test
