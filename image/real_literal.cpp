#include "image/real_literal.h"

#include <cstdint>

#include "image/real_rounding.h"

namespace image {
namespace {

// Whole digits that make a value below 2^24 = 16 777 216, which a float holds exactly.
constexpr size_t kExactWholeDigits = 7;

bool IsDigitAt(std::string_view text, size_t position) {
  return position < text.size() && text[position] >= '0' && text[position] <= '9';
}

}  // namespace

float AddWholeDigit(float value, int digit) {
  return RoundToFloat(static_cast<long double>(value) * 10.0L + static_cast<long double>(digit));
}

float NextDecimalScale(float scale) {
  return RoundToFloat(0.1L * static_cast<long double>(scale));
}

float AddDecimal(float value, float scale, int digit) {
  return RoundToFloat(static_cast<long double>(digit) * static_cast<long double>(scale) +
                      static_cast<long double>(value));
}

float ReadUnsignedReal(std::string_view text, size_t& position) {
  // The first seven whole digits: their value stays below 2^24, where every step is exact
  // in a float, so whole-number arithmetic gives what rounding at each step gives.
  uint32_t firstDigits = 0;
  for (const size_t limit = position + kExactWholeDigits;
       position < limit && IsDigitAt(text, position); ++position)
    firstDigits = firstDigits * 10 + static_cast<uint32_t>(text[position] - '0');
  float value = static_cast<float>(firstDigits);
  while (IsDigitAt(text, position)) value = AddWholeDigit(value, text[position++] - '0');
  if (position < text.size() && text[position] == '.') {
    ++position;
    float scale = 1.0f;
    while (IsDigitAt(text, position)) {
      scale = NextDecimalScale(scale);
      value = AddDecimal(value, scale, text[position++] - '0');
    }
  }
  return value;
}

size_t UnsignedRealEnd(std::string_view text, size_t position) {
  while (IsDigitAt(text, position)) ++position;
  if (position < text.size() && text[position] == '.') {
    ++position;
    while (IsDigitAt(text, position)) ++position;
  }
  return position;
}

float ReadRealText(std::string_view text, bool* complete) {
  size_t position = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++position;
  const float value = ReadUnsignedReal(text, position);
  if (complete != nullptr) *complete = position == text.size() && position > (negative ? 1u : 0u);
  return negative ? -value : value;
}

}  // namespace image
