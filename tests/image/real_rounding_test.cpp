#include "image/real_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(RealRounding, NearestFloatAndInfinityBeyondTheLargest) {
  const float largest = std::numeric_limits<float>::max();
  const float infinity = std::numeric_limits<float>::infinity();
  struct Case {
    long double value;
    float expected;
  };
  const Case cases[] = {
      {0.1L, 0.1f},
      {16777217.0L, 16777216.0f},  // a tie rounds to the even neighbour
      {static_cast<long double>(largest), largest},
      {0x1.fffffefffp127L, largest},  // just under half a unit above the largest
      {0x1.ffffffp127L, infinity},    // exactly half a unit: the even neighbour
      {1e39L, infinity},
      {-1e39L, -infinity},
      {-0x1.fffffefffp127L, -largest},
  };
  for (const Case& c : cases) EXPECT_EQ(image::RoundToFloat(c.value), c.expected) << c.value;
  EXPECT_TRUE(std::isnan(image::RoundToFloat(std::numeric_limits<long double>::quiet_NaN())));
}

}  // namespace
