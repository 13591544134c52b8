/*
 * Tests padding with leading blanks up to a width, for text and for 64-bit integers written in
 * decimal.
 */
#include "platform/right_aligned.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(RightAligned, BlanksBeforeUpToTheWidthAndLongerTextsWhole) {
  struct Case {
    std::string text;
    size_t width;
    std::string aligned;
  };
  const Case cases[] = {
      {"a.qc", 12, "        a.qc"}, {"", 3, "   "}, {"abc", 3, "abc"},
      {"abcdef", 3, "abcdef"},      {"x", 0, "x"},  {"\xC3\xA9", 3, " \xC3\xA9"},  // bytes
  };
  for (const Case& c : cases) EXPECT_EQ(platform::RightAligned(c.text, c.width), c.aligned);
}

TEST(RightAligned, NumbersInDecimal) {
  EXPECT_EQ(platform::RightAligned(int64_t{42}, 5), "   42");
  // The minus sign counts toward the width, and a number wider than the width is kept whole.
  EXPECT_EQ(platform::RightAligned(int64_t{-7}, 5), "   -7");
  EXPECT_EQ(platform::RightAligned(int64_t{0}, 1), "0");
  EXPECT_EQ(platform::RightAligned(int64_t{123456}, 5), "123456");
}

}  // namespace
