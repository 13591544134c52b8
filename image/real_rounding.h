// Rounding wider reals to the 32-bit reals of the image.
#pragma once

#include <cmath>
#include <limits>

namespace image {

// The 32-bit float nearest to value (ties to even), and an infinity of the same sign for
// a value too large for any float, as the hardware rounds; a plain conversion of such a
// value is not defined by the language.
inline float RoundToFloat(long double value) {
  // Half a unit in the last place above the largest float: from here on, values round
  // to infinity.
  constexpr long double kOverflow = 0x1.ffffffp127L;
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace image
