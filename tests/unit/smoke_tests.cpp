/*
 * Formats 26 as "$1A", a quick check that the test program runs.
 */
#include <gtest/gtest.h>

#include "stream/format.h"

TEST(FormatHex, Smoke) { EXPECT_EQ(velkorn::FormatHex(26), "$1A"); }
