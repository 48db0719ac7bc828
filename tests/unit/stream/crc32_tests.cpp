// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream/crc32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkorn {
namespace {

// The check values that zip, PNG and cksum -a crc32b give.
TEST(Crc32, GivesTheValuesOtherToolsShow) {
  const struct {
    std::string text;
    std::uint32_t crc;
  } cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(3, '\0'), 0xFF41D912u},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.text);
    const std::vector<std::uint8_t> bytes(entry.text.begin(), entry.text.end());
    EXPECT_EQ(Crc32(bytes), entry.crc);
  }
}

}  // namespace
}  // namespace velkorn
