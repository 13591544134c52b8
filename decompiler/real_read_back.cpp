#include "decompiler/real_read_back.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "image/real_literal.h"

namespace solvi {
namespace {

constexpr int kMaxDecimals = 64;

// A number's decimal digits, most significant first, as characters '0' to '9'.
using Digits = std::string;

// digits * factor, for a small factor.
Digits Multiply(const Digits& digits, int factor) {
  Digits product(digits.size(), '0');
  int carry = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    int d = (digits[i] - '0') * factor + carry;
    product[i] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  while (carry > 0) {
    product.insert(product.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
  return product;
}

// The exact decimal value of a finite, non-negative float: its whole digits (at least one)
// and its decimals (no trailing zeros).
struct ExactDecimal {
  Digits whole;
  Digits decimals;
};

ExactDecimal ExactValue(float value) {
  int exponent = 0;
  const float fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent
  // value = mantissa * 2^(exponent - 24), with a whole mantissa below 2^24.
  auto mantissa = static_cast<uint32_t>(std::ldexp(fraction, 24));
  int power = exponent - 24;
  Digits digits = std::to_string(mantissa);
  int decimals = 0;
  for (; power > 0; --power) digits = Multiply(digits, 2);
  // m / 2^n = m * 5^n / 10^n
  for (; power < 0; ++power, ++decimals) digits = Multiply(digits, 5);
  if (static_cast<int>(digits.size()) <= decimals)
    digits.insert(0, static_cast<size_t>(decimals) - digits.size() + 1, '0');
  ExactDecimal exact{digits.substr(0, digits.size() - static_cast<size_t>(decimals)),
                     digits.substr(digits.size() - static_cast<size_t>(decimals))};
  while (!exact.decimals.empty() && exact.decimals.back() == '0') exact.decimals.pop_back();
  size_t leading = exact.whole.find_first_not_of('0');
  exact.whole = leading == Digits::npos ? "0" : exact.whole.substr(leading);
  return exact;
}

// A set of search states (never all ones) in one open-addressing array, cleared without
// releasing it.
class StateSet {
 public:
  bool Contains(uint64_t state) const {
    if (cells_.empty()) return false;
    for (size_t i = Home(state);; i = (i + 1) & (cells_.size() - 1)) {
      if (cells_[i] == state) return true;
      if (cells_[i] == kEmpty) return false;
    }
  }
  void Insert(uint64_t state) {
    if ((size_ + 1) * 2 > cells_.size()) Grow();
    size_t i = Home(state);
    while (cells_[i] != kEmpty && cells_[i] != state) i = (i + 1) & (cells_.size() - 1);
    if (cells_[i] == kEmpty) ++size_;
    cells_[i] = state;
  }
  void Clear() {
    std::fill(cells_.begin(), cells_.end(), kEmpty);
    size_ = 0;
  }

 private:
  static constexpr uint64_t kEmpty = ~uint64_t{0};
  size_t Home(uint64_t state) const {
    return static_cast<size_t>((state * 0x9E3779B97F4A7C15ull) >> 32) & (cells_.size() - 1);
  }
  void Grow() {
    std::vector<uint64_t> old = std::move(cells_);
    cells_.assign(old.empty() ? 64 : 2 * old.size(), kEmpty);
    size_ = 0;
    for (uint64_t state : old)
      if (state != kEmpty) Insert(state);
  }

  std::vector<uint64_t> cells_;  // a power of two in size, at most half full
  size_t size_ = 0;
};

// The texts of one layout: `wholeCount` whole digits (leading zeros read as nothing), then
// `decimalCount` decimals. The digits are searched one position after the other; the state
// after a digit is the float read so far. From a state, zeros in all the positions left give
// the least value that can still be read, nines the greatest, so a state whose range leaves
// the float out is dropped.
class LayoutSearch {
 public:
  LayoutSearch(float target, const ExactDecimal& exact, int decimalCount)
      : target_(target),
        wholeCount_(static_cast<int>(exact.whole.size()) + 1),
        length_(wholeCount_ + decimalCount),
        scales_(static_cast<size_t>(decimalCount) + 1, 1.0f) {
    for (int j = 1; j <= decimalCount; ++j)
      scales_[static_cast<size_t>(j)] =
          image::NextDecimalScale(scales_[static_cast<size_t>(j - 1)]);
    // The float's own digits in this layout, and whether it has more decimals beyond.
    exact_ = "0" + exact.whole;
    for (int j = 0; j < decimalCount; ++j)
      exact_.push_back(static_cast<size_t>(j) < exact.decimals.size()
                           ? exact.decimals[static_cast<size_t>(j)]
                           : '0');
    moreDecimals_ = exact.decimals.size() > static_cast<size_t>(decimalCount);
    text_.assign(static_cast<size_t>(length_), '0');
  }

  // The least text at or above the float's exact value that reads back as the float.
  std::optional<Digits> LeastAtOrAbove() {
    failed_.Clear();
    if (!Search(0, 0.0f, true, Bound::Above)) return std::nullopt;
    return text_;
  }
  // The greatest text at or below it.
  std::optional<Digits> GreatestAtOrBelow() {
    failed_.Clear();
    if (!Search(0, 0.0f, true, Bound::Below)) return std::nullopt;
    return text_;
  }

  // The float's exact value in this layout, extended to `decimals` decimals.
  const Digits& exactDigits() const { return exact_; }
  int wholeCount() const { return wholeCount_; }

 private:
  enum class Bound { Above, Below };

  float Step(float value, int position, int digit) const {
    if (position < wholeCount_) return image::AddWholeDigit(value, digit);
    return image::AddDecimal(value, scales_[static_cast<size_t>(position - wholeCount_ + 1)],
                             digit);
  }

  // The value read when every position from `position` on holds `digit`. A zero decimal
  // adds nothing (the sum of the value and zero is the value itself, which rounds to
  // itself), so zeros are only carried through the whole positions.
  float Fill(float value, int position, int digit) const {
    const int end = digit == 0 ? std::min(wholeCount_, length_) : length_;
    for (int p = position; p < end; ++p) value = Step(value, p, digit);
    return value;
  }

  // Depth-first search in the order that finds the wanted text first: ascending digits for
  // the least text above, descending for the greatest below. `tight` says whether the digits
  // so far equal the float's own, so that the bound still restricts the next digit. Past
  // that, what can follow depends only on the position and the value read so far, and many
  // prefixes read as the same float: a state that gave no text is not searched again.
  bool Search(int position, float value, bool tight, Bound bound) {
    if (tight) return SearchFrom(position, value, tight, bound);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint64_t state = (uint64_t{static_cast<uint32_t>(position)} << 32) | bits;
    if (failed_.Contains(state)) return false;
    if (SearchFrom(position, value, tight, bound)) return true;
    failed_.Insert(state);
    return false;
  }

  bool SearchFrom(int position, float value, bool tight, Bound bound) {
    if (position == length_) {
      if (std::memcmp(&value, &target_, sizeof value) != 0) return false;
      // Equal digits: the text is the float's value cut to this layout, so it lies at or
      // below the float, and above only when nothing was cut.
      return !tight || bound == Bound::Below || !moreDecimals_;
    }
    if (Fill(value, position, 0) > target_ || Fill(value, position, 9) < target_) return false;
    const int own = exact_[static_cast<size_t>(position)] - '0';
    for (int i = 0; i <= 9; ++i) {
      const int digit = bound == Bound::Above ? i : 9 - i;
      // A digit that leaves the bound's side of the float can give no wanted text.
      if (tight && (bound == Bound::Above ? digit < own : digit > own)) continue;
      text_[static_cast<size_t>(position)] = static_cast<char>('0' + digit);
      if (Search(position + 1, Step(value, position, digit), tight && digit == own, bound))
        return true;
    }
    text_[static_cast<size_t>(position)] = '0';
    return false;
  }

  float target_;
  int wholeCount_;
  int length_;
  std::vector<float> scales_;
  Digits exact_;
  bool moreDecimals_ = false;
  Digits text_;
  StateSet failed_;  // (position, value read) that gave no text
};

// a - b for two numbers of the same layout given as digits of equal length, a >= b.
Digits Subtract(const Digits& a, const Digits& b) {
  Digits difference(a.size(), '0');
  int borrow = 0;
  for (size_t i = a.size(); i-- > 0;) {
    int d = (a[i] - '0') - (b[i] - '0') - borrow;
    borrow = d < 0 ? 1 : 0;
    difference[i] = static_cast<char>('0' + (d + 10) % 10);
  }
  return difference;
}

// The float's exact value and a text of the layout, both written with `decimals` decimals
// (at least the layout's and the float's own), as digits of equal length.
Digits Widened(const Digits& layoutDigits, int wholeCount, size_t decimals) {
  Digits widened = layoutDigits;
  widened.append(decimals - (layoutDigits.size() - static_cast<size_t>(wholeCount)), '0');
  return widened;
}

std::string Written(const Digits& digits, int wholeCount, bool negative) {
  size_t first = 0;
  while (first + 1 < static_cast<size_t>(wholeCount) && digits[first] == '0') ++first;
  std::string text = negative ? "-" : "";
  text.append(digits, first, static_cast<size_t>(wholeCount) - first);
  if (digits.size() > static_cast<size_t>(wholeCount)) {
    text.push_back('.');
    text.append(digits, static_cast<size_t>(wholeCount), Digits::npos);
  }
  return text;
}

// Past the decimal whose largest digit adds less than a quarter of the spacing of floats
// around the value, a decimal changes nothing near the value: a text with more decimals
// reads back as the float only when its shorter prefix already does.
int UsefulDecimals(float magnitude) {
  const float above = std::nextafter(magnitude, std::numeric_limits<float>::infinity());
  const float spacing =
      std::isinf(above) ? magnitude - std::nextafter(magnitude, 0.0f) : above - magnitude;
  float scale = 1.0f;
  for (int decimal = 1; decimal <= kMaxDecimals; ++decimal) {
    scale = image::NextDecimalScale(scale);
    if (9.0L * scale * 4.0L < spacing) return decimal;
  }
  return kMaxDecimals;
}

}  // namespace

std::optional<std::string> ReadBackRealText(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  const bool negative = std::signbit(value);
  const float magnitude = std::fabs(value);
  const ExactDecimal exact = ExactValue(magnitude);
  for (int decimals = 0; decimals <= UsefulDecimals(magnitude); ++decimals) {
    LayoutSearch search(magnitude, exact, decimals);
    const std::optional<Digits> above = search.LeastAtOrAbove();
    const std::optional<Digits> below = search.GreatestAtOrBelow();
    if (!above && !below) continue;
    const int wholeCount = search.wholeCount();
    if (!above || !below) return Written(above ? *above : *below, wholeCount, negative);
    // The nearer of the two; a tie gives the smaller.
    const size_t width = std::max(static_cast<size_t>(decimals), exact.decimals.size());
    Digits own = "0" + exact.whole + exact.decimals;
    own.append(width - exact.decimals.size(), '0');
    const Digits upper = Widened(*above, wholeCount, width);
    const Digits lower = Widened(*below, wholeCount, width);
    const Digits overshoot = Subtract(upper, own);
    const Digits undershoot = Subtract(own, lower);
    return Written(overshoot < undershoot ? *above : *below, wholeCount, negative);
  }
  return std::nullopt;
}

}  // namespace solvi
