// SPDX-License-Identifier: GPL-3.0-or-later
// Names that are not UTF-8 exist only where a name is a string of bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/filesystem.h"
#include "run/cli_process.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

std::string Hex(const std::string& bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    text += Digits[static_cast<unsigned char>(c) >> 4];
    text += Digits[static_cast<unsigned char>(c) & 15];
  }
  return text;
}

// A byte that belongs to no UTF-8 character becomes U+FFFD, and the exact
// bytes stand beside the path in hex; a path that is UTF-8 has no such field.
TEST(VelkornCliChanges, PathThatIsNotUtf8HasItsBytesInHexBeside) {
  TTempDir dir;
  // A stray byte, a lead byte without its continuation, and a surrogate
  // (which UTF-8 has no room for) written as if it were a character.
  const std::string name = "bad\xFF\xC3 \xED\xA0\x80 dir";
  const std::string folder = DirectoryPart(dir.Write(name + "/data.bin", std::string("ABCD")));
  dir.Write(name + "/s.pat", "%FILE data.bin 4\n%PATCH 0 $58\n%END\n");
  const std::string saved = "caf\xE9.bin";  // Latin-1
  const TCliResult result =
      RunCli({"--no-overlap-check", "-o", saved, "--changes", "c.json", "s.pat"}, folder);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const std::string read_from = folder + "/data.bin";
  std::string shown = read_from;
  shown.replace(shown.find(name), name.size(), "bad\\ufffd\\ufffd \\ufffd\\ufffd\\ufffd dir");
  EXPECT_NE(ReadText(folder + "/c.json")
                .find("{\"name\": \"data.bin\", \"readFrom\": \"" + shown + "\", \"readFromHex\": \"" +
                      Hex(read_from) + "\", \"savedTo\": \"caf\\ufffd.bin\", \"savedToHex\": \"" +
                      Hex(saved) + "\", \"executable\": false,"),
            std::string::npos)
      << ReadText(folder + "/c.json");
}

// A link is another name of the file it names: --changes never replaces the
// script through it, nor the script through the link.
TEST(VelkornCliChanges, LinkedNameOfTheScriptIsTheScript) {
  TTempDir dir;
  const std::string text = "%MAKEFILE a.bin 1\n%END\n";
  dir.Write("mod/s.pat", text);
  std::filesystem::create_symlink("mod/s.pat", dir.File("link.pat"));
  for (const auto& [target, script] :
       {std::pair{"mod/s.pat", "link.pat"}, std::pair{"link.pat", "mod/s.pat"}}) {
    const TCliResult result = RunCli({"check", "--overwrite", "--changes", target, script}, dir.Path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, std::string("velkorn-cli check: not writing the --changes document over \"") +
                              target + "\": it is the patch script\n");
    EXPECT_EQ(ReadText(dir.File("mod/s.pat")), text);
  }
}

}  // namespace
}  // namespace velkorn::test
