// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/atomic_write.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "support/resource_limit.h"
#include "support/temp_dir.h"

namespace velkorn {
namespace {

// Entries of the directory besides "." and "..": a failed write leaves no
// temporary file behind.
std::size_t EntriesIn(const std::string& directory) { return ListDirectory(directory).size() - 2; }

// Two writes are checked: bytes over an existing file, then text to a name that does not exist
// yet.
TEST(WriteFileAtomically, ReplacesTheTargetWithEveryByte) {
  test::TTempDir dir;
  const std::string target = dir.Write("out.bin", "old contents");
  // The leading zero and the 0xFF show that the bytes are taken as binary; text handling that ends
  // at a zero byte would write nothing.
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 0xFF};
  const TWriteResult result = WriteFileAtomically(target, bytes);
  EXPECT_TRUE(result.written);
  EXPECT_TRUE(result.created);
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(test::ReadBytes(target), bytes);
  // The carriage return must come back too, so the text form may not translate line ends.
  EXPECT_TRUE(WriteFileAtomically(dir.File("new.txt"), std::string_view("text\r\n")));
  EXPECT_EQ(test::ReadText(dir.File("new.txt")), "text\r\n");
  // Only out.bin and new.txt are left, so neither write kept a temporary file.
  EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

// In these cases the write fails before there is any file to fill, so created is false and the
// reason is the system's own message.
TEST(WriteFileAtomically, SaysWhyNoFileCouldBeMade) {
  test::TTempDir dir;
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir.File("no/such/dir/file"), "No such file or directory"},
      {dir.Path(), "Is a directory"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const TWriteResult result = WriteFileAtomically(c.path, std::string_view("x"));
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.created);
    EXPECT_EQ(result.reason, c.reason);
  }
  EXPECT_EQ(EntriesIn(dir.Path()), 0u);
}

TEST(WriteFileAtomically, AWriterThatGivesUpLeavesTheOldFile) {
  test::TTempDir dir;
  const std::string target = dir.Write("out.bin", "old");
  // The callback's return value decides whether the target is replaced. "&& false" makes it refuse
  // after the text has gone to the stream, so there are bytes to throw away.
  const TWriteResult result = WriteFileAtomically(
      target, [](const TStreamPtr& output) { return output->WriteText("half of it") && false; });
  EXPECT_FALSE(result);
  // With created true and an empty reason, a caller can tell a writer that gave up from a system
  // error.
  EXPECT_TRUE(result.created);
  EXPECT_EQ(result.reason, "");  // nothing failed in the system
  EXPECT_EQ(test::ReadText(target), "old");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// A file size limit makes the system refuse the bytes past it, as a full
// disk would; the reason is the system's and the old file stays.
TEST(WriteFileAtomically, SaysWhyTheBytesWereRefused) {
  if (!test::HasResourceLimits()) GTEST_SKIP() << test::NoResourceLimitsReason();
  test::TTempDir dir;
  const std::string target = dir.Write("out.bin", "old");
  TWriteResult result;
  {
    // The limit object lives only in this block, so the checks below run after its end; result is
    // declared outside to outlast it.
    test::TResourceLimit small(test::TLimitKind::FileSize, 1000);
    ASSERT_TRUE(small.ok);
    // 200000 bytes cannot fit under a limit of 1000, however the writes are split up.
    result = WriteFileAtomically(target, std::string(200000, 'x'));
  }
  EXPECT_FALSE(result);
  EXPECT_TRUE(result.created);
  EXPECT_EQ(result.reason, "File too large");
  EXPECT_EQ(test::ReadText(target), "old");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

}  // namespace
}  // namespace velkorn
