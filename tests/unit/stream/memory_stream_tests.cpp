// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/stream.h"
#include "stream/memory_stream.h"

namespace velkorn {
namespace {

// Pins down the contract of the fixed-capacity stream from CreateMemoryStream, which yields null
// for the capacities 0 and -5. Reads and writes move one shared position, so the tests seek back
// to 0 before reading what they wrote. Short transfers show up as smaller counts rather than as
// errors.
TEST(TMemoryStream, RefusesCapacityBelowOne) {
  EXPECT_EQ(CreateMemoryStream(0), nullptr);
  EXPECT_EQ(CreateMemoryStream(-5), nullptr);
}

TEST(TMemoryStream, WritesKeepTheHighestPositionAsSize) {
  auto stream = CreateMemoryStream(64);
  const std::uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(stream->Write(ten, 10), 10);
  EXPECT_EQ(stream->Seek(4), 4);
  // Overwrites the values 5 and 6 at offsets 4 and 5; the position ends at 6 while the size stays
  // 10.
  EXPECT_EQ(stream->Write(ten, 2), 2);
  EXPECT_EQ(stream->Size(), 10);
  EXPECT_EQ(stream->Pos(), 6);
  EXPECT_EQ(stream->Seek(0), 0);
  std::uint8_t back[10] = {};
  // Asking for 20 is within bounds only because the read stops at the 10 bytes of content, which
  // is all that back can hold.
  EXPECT_EQ(stream->Read(back, 20), 10);
  EXPECT_EQ((std::vector<std::uint8_t>(back, back + 10)),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 7, 8, 9, 10}));
  EXPECT_TRUE(stream->Eof());
  EXPECT_EQ(stream->Read(back, 1), 0);
}

TEST(TMemoryStream, SeekClampsAndWritesStopAtCapacity) {
  auto stream = CreateMemoryStream(16);
  EXPECT_EQ(stream->Seek(-5), 0);
  EXPECT_EQ(stream->Seek(17), 16);
  EXPECT_EQ(stream->Size(), 0);  // seeking does not grow the content
  EXPECT_EQ(stream->Seek(14), 14);
  const std::uint8_t three[3] = {7, 8, 9};
  // From position 14 only two of the three bytes fit below 16, so the 9 is dropped.
  EXPECT_EQ(stream->Write(three, 3), 2);
  EXPECT_EQ(stream->Size(), 16);
  EXPECT_FALSE(stream->WriteByte(1));
  // The bytes the seek skipped read as zeros.
  std::uint8_t back[16] = {};
  // The nonzero fill proves that the zeros come from the stream, not from the buffer's initial
  // state.
  std::fill(std::begin(back), std::end(back), std::uint8_t{0xEE});
  EXPECT_EQ(stream->Seek(0), 0);
  EXPECT_EQ(stream->Read(back, 16), 16);
  EXPECT_EQ(std::vector<std::uint8_t>(back, back + 16),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8}));
}

TEST(TMemoryStream, ViewsShareThePositionAndLeaveTheStreamOpen) {
  auto stream = CreateMemoryStream(16);
  TStreamPtr view = OpenStream(stream, TOpenMode::Write);
  ASSERT_TRUE(view->WriteWordLe(0x1234));
  view->Close();
  // The word written through the view moved the stream's own position by two bytes.
  EXPECT_EQ(stream->Pos(), 2);
  EXPECT_EQ(stream->Seek(0), 0);
  std::uint16_t word = 0;
  ASSERT_TRUE(stream->ReadWordLe(word));
  EXPECT_EQ(word, 0x1234);
  stream->Clear();
  EXPECT_EQ(stream->Size(), 0);
  stream->Close();
  EXPECT_EQ(stream->Pos(), -1);
  EXPECT_EQ(stream->Write(&word, 2), 0);
}

}  // namespace
}  // namespace velkorn
