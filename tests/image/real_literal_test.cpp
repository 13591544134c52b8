#include "image/real_literal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(RealLiteral, ReadsDigitByDigitRoundingToAFloatAtEachStep) {
  struct Case {
    const char* text;
    float value;
  };
  const Case cases[] = {
      {"2.5", 2.5f},
      {"1.", 1.0f},
      {"007", 7.0f},
      {"0.5", 0.5f},
      {"-3", -3.0f},
      // Each step rounds to a float, so long literals drift from the nearest float.
      {"288075101218", 288075120640.0f},
      {"16777217", 16777216.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(image::ReadRealText(c.text), c.value) << c.text;
  const float negativeZero = image::ReadRealText("-0");
  EXPECT_EQ(negativeZero, 0.0f);
  EXPECT_TRUE(std::signbit(negativeZero));
  EXPECT_EQ(image::ReadRealText("1" + std::string(39, '0')),
            std::numeric_limits<float>::infinity());
}

TEST(RealLiteral, StopsAtTheFirstCharacterThatIsNotPartOfTheNumber) {
  size_t position = 1;
  EXPECT_EQ(image::ReadUnsignedReal("x12.5;", position), 12.5f);
  EXPECT_EQ(position, 5u);
  bool complete = true;
  image::ReadRealText("1.5x", &complete);
  EXPECT_FALSE(complete);
  image::ReadRealText("-", &complete);
  EXPECT_FALSE(complete);
  image::ReadRealText("-1.25", &complete);
  EXPECT_TRUE(complete);
}

}  // namespace
