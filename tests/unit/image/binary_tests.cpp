// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/binary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "unit/image/image_test_support.h"

namespace velkorn::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Exercises a flat byte image from creation through patching to loading and saving. Most tests
// start from a zero-filled image made here, patch it, then compare its bytes, its two counters and
// the texts that Drain takes off its message queue. Bad patches are not thrown or returned as
// errors: they show up as queued messages, so the order of Drain calls matters. Loading signals
// failure with a null pointer, and Init and Write with false.
TBinary Blank(std::int32_t size) {
  TBinary image;
  EXPECT_TRUE(image.Init(size));
  return image;
}

TEST(TBinary, InitMakesAZeroFilledImageWithEmptyTracking) {
  TBinary image = Blank(5);
  // Dirties the image first, so the second Init has a byte, both counters and a tracked offset to
  // clear.
  image.PatchByte(2, 9);
  ASSERT_TRUE(image.Init(3));
  EXPECT_EQ(image.data, (TBytes{0, 0, 0}));
  EXPECT_EQ(image.imagesize, 3);
  EXPECT_EQ(image.changed, 0);
  EXPECT_EQ(image.accessed, 0);
  EXPECT_EQ(image.Modified.Contains(2), 0);
  // The capacity is 32 although the image has 3 bytes, so it must not be used as the image size.
  EXPECT_EQ(image.Modified.Capacity(), 32);
  EXPECT_FALSE(image.HasMessage());
}

TEST(TBinary, InitRefusesANegativeSizeAndLeavesAnEmptyImage) {
  TBinary image = Blank(5);
  EXPECT_FALSE(image.Init(-1));
  EXPECT_EQ(image.imagesize, 0);
  EXPECT_TRUE(image.data.empty());
  // A failed Init drops the earlier 5 bytes as well, so even offset 0 is now out of range.
  image.PatchByte(0, 1);
  EXPECT_EQ(Drain(image),
            (std::vector<std::string>{"ERROR: trying to patch illegal offset $0 (=0) to value 1"}));
}

TEST(TBinary, PatchByteTracksAccessedChangedAndRepeats) {
  struct TWrite {
    std::int32_t offset;
    std::uint8_t value;
  };
  struct TCase {
    const char* name;
    std::int32_t size;
    std::vector<TWrite> writes;
    std::int32_t accessed;
    std::int32_t changed;
    std::vector<std::string> messages;
  };
  // accessed counts each accepted write, while changed counts those that alter the current byte.
  // Writing $41 twice over a zero gives 2 and 1, and writing 0 over a zero gives 1 and 0. Rejected
  // offsets count in neither. The warning needs an earlier patch and a different value, so going
  // from $1F back to the initial 0 still warns.
  const TCase cases[] = {
      {"offset 0 of a one-byte image", 1, {{0, 0x41}}, 1, 1, {}},
      {"offset 1 of a one-byte image",
       1,
       {{1, 0x41}},
       0,
       0,
       {"ERROR: trying to patch illegal offset $1 (=1) to value $41 (=65 ='A')"}},
      {"negative offset",
       4,
       {{-1, 7}},
       0,
       0,
       {"ERROR: trying to patch illegal offset $FFFFFFFF (=-1) to value 7"}},
      {"the same value twice", 4, {{2, 0x41}, {2, 0x41}}, 2, 1, {}},
      {"the byte that is already there", 4, {{2, 0}}, 1, 0, {}},
      {"a second change",
       4,
       {{2, 0x41}, {2, 0x42}},
       2,
       2,
       {"WARNING: Trying to patch offset $2 (=2) to value $42 (=66 ='B').\tOffset has already been patched "
        "to $41 "
        "(=65 ='A') before"}},
      {"unprintable values",
       4,
       {{3, 0x1F}, {3, 0x00}},
       2,
       2,
       {"WARNING: Trying to patch offset $3 (=3) to value 0.\tOffset has already been patched to $1F (=31) "
        "before"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new image for each case keeps the counters and the tracked offsets from carrying over.
    TBinary image = Blank(c.size);
    for (const TWrite& write : c.writes) image.PatchByte(write.offset, write.value);
    EXPECT_EQ(image.accessed, c.accessed);
    EXPECT_EQ(image.changed, c.changed);
    EXPECT_EQ(Drain(image), c.messages);
  }
}

TEST(TBinary, WordsAndLongsAreLittleEndianAndStopAtTheEnd) {
  TBinary image = Blank(8);
  image.PatchWord(0, 0x1234, false);
  // The long fills offsets 2 to 5 and leaves 6 at zero. The accepted bytes are 2 + 4 + 1 = 7,
  // because the last word gets its low byte in at offset 7 before its high byte fails at 8.
  image.PatchLong(2, 0xAABBCCDD, false);
  image.PatchWord(7, 0x5566, false);  // the high byte lies outside
  EXPECT_EQ(image.data, (TBytes{0x34, 0x12, 0xDD, 0xCC, 0xBB, 0xAA, 0x00, 0x66}));
  EXPECT_EQ(image.accessed, 7);
  EXPECT_EQ(
      Drain(image),
      (std::vector<std::string>{"ERROR: trying to patch illegal offset $8 (=8) to value $55 (=85 ='U')"}));
}

TEST(TBinary, RelocationOnADataFileIsAnErrorAfterTheBytes) {
  TBinary image = Blank(8);
  // For a long, the relocated word is the upper one, so the message names offset 2 + 2 = 4. The
  // bytes are stored even though the relocation is refused.
  image.PatchLong(2, 0x1234, true);
  EXPECT_EQ(image.data, (TBytes{0, 0, 0x34, 0x12, 0, 0, 0, 0}));
  EXPECT_EQ(Drain(image),
            (std::vector<std::string>{"ERROR: trying to relocate offset $4 (=4) in a data file"}));
  // Offsets near the top of the 32-bit range wrap instead of overflowing.
  image.PatchWord(0x7FFFFFFF, 0x0102, false);
  EXPECT_EQ(Drain(image), (std::vector<std::string>{
                              "ERROR: trying to patch illegal offset $7FFFFFFF (=2147483647) to value 2",
                              "ERROR: trying to patch illegal offset $80000000 (=-2147483648) to value 1"}));
}

TEST(TBinary, MessageQueueIsFirstInFirstOut) {
  TBinary fresh;
  EXPECT_FALSE(fresh.HasMessage());
  EXPECT_EQ(fresh.GetMessage(), "");
  fresh.AddMessage("one", 1);
  // The second argument differs between the two calls, yet neither the order nor the text depends
  // on it.
  fresh.AddMessage("two", 0);
  EXPECT_EQ(Drain(fresh), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(fresh.GetMessage(), "");
}

TEST(TBinary, LoadsFromAPathOrAnOpenStream) {
  TTempDir dir;
  const TBytes bytes = {1, 2, 3, 4, 5};
  const auto loaded = TBinary::LoadFile(dir.Write("data.bin", bytes));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->data, bytes);
  EXPECT_EQ(loaded->imagesize, 5);
  EXPECT_EQ(loaded->Modified.Capacity(), 32);

  // Held in a variable so that its closed flag can still be read after loading.
  const auto stream = StreamOf(bytes);
  const auto from_stream = TBinary::LoadFile(stream);
  ASSERT_NE(from_stream, nullptr);
  EXPECT_EQ(from_stream->data, bytes);
  EXPECT_FALSE(stream->closed);  // a stream passed in stays open for its owner
}

TEST(TBinary, LoadFailsForMissingAndEmptyFiles) {
  TTempDir dir;
  EXPECT_EQ(TBinary::LoadFile(dir.File("missing.bin")), nullptr);
  EXPECT_EQ(TBinary::LoadFile(dir.Write("empty.bin", TBytes{})), nullptr);
  EXPECT_EQ(TBinary::LoadFile(dir.Path()), nullptr);  // a directory
  EXPECT_EQ(TBinary::LoadFile(TStreamPtr{}), nullptr);
}

TEST(TBinary, WriteReportsWhetherEveryByteWasTaken) {
  TBinary image = Blank(4);
  // Stored low byte first, this gives 1, 2, 3, 4. Four different values make a swapped or lost
  // byte visible.
  image.PatchLong(0, 0x04030201, false);

  const auto good = std::make_shared<TVectorStream>();
  EXPECT_TRUE(image.Write(good));
  EXPECT_EQ(good->bytes, (TBytes{1, 2, 3, 4}));
  EXPECT_FALSE(good->closed);

  // The stream takes 3 bytes of the 4, so a partly written image must count as a failure.
  EXPECT_FALSE(image.Write(std::make_shared<TVectorStream>(TBytes{}, 3)));
  EXPECT_FALSE(image.Write(TStreamPtr{}));

  TTempDir dir;
  EXPECT_TRUE(image.Write(dir.File("out.bin")));
  EXPECT_EQ(ReadBytes(dir.File("out.bin")), (TBytes{1, 2, 3, 4}));
  // Write does not create missing parent directories.
  EXPECT_FALSE(image.Write(dir.File("no/such/dir/out.bin")));
  EXPECT_FALSE(image.Write(dir.Path()));  // a directory is not replaced
  // A device that takes no byte: the failure shows when the data is flushed.
  if (::access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(image.Write(std::string("/dev/full")));
  }
}

}  // namespace
}  // namespace velkorn::test
