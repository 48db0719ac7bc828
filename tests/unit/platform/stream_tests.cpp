// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/stream.h"
#include "support/temp_dir.h"

namespace velkorn {
namespace {

// Reads the text back from a real file. The directory is declared before the stream, so the stream
// is destroyed first and no longer holds the file when the directory goes.
std::vector<std::string> Lines(const std::string& text) {
  test::TTempDir dir;
  TStreamPtr stream = OpenStream(dir.Write("f", text), TOpenMode::Read);
  std::vector<std::string> lines;
  std::string line;
  while (stream->ReadLine(line)) lines.push_back(line);
  return lines;
}

// A line ends at a line feed or a zero byte, and carriage returns are dropped wherever they stand:
// "b\rc" reads as "bc". A last line without an end still counts, while an end after the last line
// adds no empty one.
TEST(TStream, LineRules) {
  using L = std::vector<std::string>;
  EXPECT_EQ(Lines(""), L{});
  EXPECT_EQ(Lines("a\n"), L{"a"});
  EXPECT_EQ(Lines("a"), L{"a"});
  EXPECT_EQ(Lines("a\n\n"), (L{"a", ""}));
  // The length of 3 keeps the zero byte; without it the string would stop after "a".
  EXPECT_EQ(Lines(std::string("a\0b", 3)), (L{"a", "b"}));
  EXPECT_EQ(Lines("a\r\nb\rc\n"), (L{"a", "bc"}));
  EXPECT_EQ(Lines("x\ry\rz\r"), (L{"xyz"}));
}

TEST(TStream, WordsAndIntegersHaveTheirByteOrder) {
  test::TTempDir dir;
  const std::string path = dir.File("w");
  {
    TStreamPtr out = OpenStream(path, TOpenMode::Write);
    ASSERT_TRUE(out->WriteWordLe(0x1234));
    ASSERT_TRUE(out->WriteIntBe(0x89ABCDEF));
    ASSERT_TRUE(out->WriteText("ok"));
    // Closed first, as the file is read back below by its path.
    out->Close();
  }
  EXPECT_EQ(test::ReadBytes(path), (std::vector<std::uint8_t>{0x34, 0x12, 0x89, 0xAB, 0xCD, 0xEF, 'o', 'k'}));
  TStreamPtr in = OpenStream(path, TOpenMode::Read);
  std::uint16_t word = 0;
  std::uint32_t integer = 0;
  ASSERT_TRUE(in->ReadWordLe(word));
  ASSERT_TRUE(in->ReadIntBe(integer));
  EXPECT_EQ(word, 0x1234);
  EXPECT_EQ(integer, 0x89ABCDEFu);
  // The word and the integer took 6 of the 8 bytes. A read that cannot be filled fails as a whole.
  EXPECT_FALSE(in->ReadIntBe(integer));  // only 2 bytes left
}

TEST(TStream, SeekAcrossTheReadBuffer) {
  test::TTempDir dir;
  std::string text(200000, '\0');
  // 65536 is no multiple of 251, so equal offsets in neighbouring 64 KiB blocks hold different
  // bytes: position 0 holds 0, position 65536 holds 25. A byte from the wrong block would show.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i % 251);
  TStreamPtr in = OpenStream(dir.Write("big", text), TOpenMode::Read);
  EXPECT_EQ(in->Size(), 200000);
  // Far ahead, back again, both sides of 65536, then the last byte. That one must stay last for
  // the Eof() check after the loop.
  for (const std::int64_t at : {150000, 10, 65535, 65536, 199999}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(in->Seek(at), at);
    std::uint8_t byte = 0;
    ASSERT_TRUE(in->ReadByte(byte));
    EXPECT_EQ(byte, at % 251);
  }
  EXPECT_TRUE(in->Eof());
}

TEST(TStream, ResourcesAndMissingFiles) {
  // A name starting with "incbin::" opens a resource, for reading only; an unknown one gives null
  // as a missing file does.
  EXPECT_NE(OpenStream("incbin::patcher.ini", TOpenMode::Read), nullptr);
  EXPECT_EQ(OpenStream("incbin::nothing", TOpenMode::Read), nullptr);
  EXPECT_EQ(OpenStream("incbin::patcher.ini", TOpenMode::Write), nullptr);
  test::TTempDir dir;
  EXPECT_EQ(OpenStream(dir.File("missing"), TOpenMode::Read), nullptr);
  EXPECT_EQ(OpenStream(dir.Path(), TOpenMode::Read), nullptr);  // a directory is no stream
}

TEST(TAtomicFileStream, ReplacesOnlyOnCommit) {
  test::TTempDir dir;
  const std::string target = dir.Write("out.bin", "old");
  {
    auto out = TAtomicFileStream::Create(target);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->WriteText("new contents"));
    // Close() without Commit() drops the new contents and the temporary file.
    out->Close();  // abandoned
  }
  EXPECT_EQ(test::ReadText(target), "old");
  EXPECT_EQ(ListDirectory(dir.Path()).size(), 3u);  // ".", ".." and out.bin: no temporary left
  auto out = TAtomicFileStream::Create(target);
  ASSERT_TRUE(out->WriteText("new contents"));
  ASSERT_TRUE(out->Commit());
  // The stream is still open here: the target is replaced when Commit() returns, not when the
  // stream is destroyed.
  EXPECT_EQ(test::ReadText(target), "new contents");
}

TEST(TAtomicFileStream, FailsWhereNoFileCanBeMade) {
  test::TTempDir dir;
  EXPECT_EQ(TAtomicFileStream::Create(dir.File("no/such/dir/file")), nullptr);
  EXPECT_EQ(TAtomicFileStream::Create(dir.Path()), nullptr);
}

// Both kinds of slash separate directories. A bare name has an empty directory part, but the root
// keeps its slash.
TEST(Filesystem, PathParts) {
  EXPECT_EQ(DirectoryPart("a/b/c.txt"), "a/b");
  EXPECT_EQ(DirectoryPart("a\\b\\c.txt"), "a\\b");
  EXPECT_EQ(DirectoryPart("c.txt"), "");
  EXPECT_EQ(DirectoryPart("/c.txt"), "/");
  EXPECT_EQ(StripDirectory("a/b\\KEEN4E.EXE"), "KEEN4E.EXE");
  EXPECT_EQ(StripExtension("KEEN4E.EXE"), "KEEN4E");
  // The dot belongs to the directory, so there is no extension to cut.
  EXPECT_EQ(StripExtension("a.b/name"), "a.b/name");
  EXPECT_EQ(StripExtension("archive.tar.gz"), "archive.tar");
}

}  // namespace
}  // namespace velkorn
