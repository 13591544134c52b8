/*
 * Checks the reading of real literals: ReadRealText reads a whole signed text and can report
 * through a flag whether every character was used, ReadUnsignedReal reads from a position and
 * moves it past the number, and AddWholeDigit, AddDecimal and NextDecimalScale are the single
 * steps those readers repeat. Each digit step rounds to a float, so long literals can differ from
 * the float nearest to their exact value, and the tests compare against that step-by-step value.
 */
#include "image/real_literal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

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
  // -0 compares equal to 0, so its sign is checked separately with signbit.
  const float negativeZero = image::ReadRealText("-0");
  EXPECT_EQ(negativeZero, 0.0f);
  EXPECT_TRUE(std::signbit(negativeZero));
  // A one followed by 39 zeros is 1e39, past the largest float, and reads as infinity.
  EXPECT_EQ(image::ReadRealText("1" + std::string(39, '0')),
            std::numeric_limits<float>::infinity());
}

TEST(RealLiteral, WholeNumbersReadAsEachStepRoundedWould) {
  // The value of the digits read one by one with AddWholeDigit, for whole numbers of every
  // length up to eleven digits, leading zeros, and numbers around 2^24, where a float
  // stops holding every whole number.
  auto stepByStep = [](const std::string& digits) {
    float value = 0.0f;
    for (char digit : digits) value = image::AddWholeDigit(value, digit - '0');
    return value;
  };
  std::vector<std::string> texts = {"0",        "0000000",   "00000001", "9999999",  "09999999",
                                    "16777215", "16777216",  "16777217", "16777219", "99999999",
                                    "33554435", "167772171", "1234567.5"};
  // Grows a number by appending each step's last digit: 11 after the first step, then 112, and so
  // on, each also tried times 7 plus 3.
  uint64_t number = 1;
  for (int digits = 1; digits <= 11; ++digits) {
    number = number * 10 + static_cast<uint64_t>(digits % 10);
    texts.push_back(std::to_string(number));
    texts.push_back(std::to_string(number * 7 + 3));
  }
  for (const std::string& text : texts) {
    size_t position = 0;
    // The ";" gives the reader a character to stop at; position must land on it, at the text's own
    // length.
    const float value = image::ReadUnsignedReal(text + ";", position);
    const size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    float expected = stepByStep(whole);
    if (point != std::string::npos)
      expected = image::AddDecimal(expected, image::NextDecimalScale(1.0f), text[point + 1] - '0');
    EXPECT_EQ(value, expected) << text;
    EXPECT_EQ(position, text.size()) << text;
  }
}

TEST(RealLiteral, StopsAtTheFirstCharacterThatIsNotPartOfTheNumber) {
  size_t position = 1;
  // Reading starts at position 1, past the 'x', and stops at the ';', index 5.
  EXPECT_EQ(image::ReadUnsignedReal("x12.5;", position), 12.5f);
  EXPECT_EQ(position, 5u);
  bool complete = true;
  // The flag is cleared when characters are left over, or when a lone sign has no digits after it.
  image::ReadRealText("1.5x", &complete);
  EXPECT_FALSE(complete);
  image::ReadRealText("-", &complete);
  EXPECT_FALSE(complete);
  image::ReadRealText("-1.25", &complete);
  EXPECT_TRUE(complete);
}

}  // namespace
