// Seeded choices for generated and damaged test inputs.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace testing_support {

// Choices taken from the raw output of std::mt19937 only, whose sequence the language
// standard fixes, so that a seed gives the same choices on every machine and standard
// library.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  uint32_t Next() { return static_cast<uint32_t>(engine_()); }
  // 0 .. n-1, of the type of n; 0 without a draw when n is 0 or 1. One draw when n fits in
  // 32 bits, two (the high half first) otherwise.
  template <typename Int>
  Int Below(Int n) {
    if (n <= 1) return 0;
    const auto range = static_cast<uint64_t>(n);
    const uint64_t draw = range <= (uint64_t{1} << 32) ? Next() : Next64();
    return static_cast<Int>(draw % range);
  }
  // low .. high, both included.
  template <typename Int>
  Int Between(Int low, Int high) {
    return static_cast<Int>(low + Below(static_cast<uint64_t>(high - low) + 1));
  }
  bool Percent(int p) { return Below(100) < p; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }
  // An index chosen with the given weights.
  int Weighted(const std::vector<int>& weights) {
    int total = 0;
    for (int w : weights) total += w;
    int r = Below(total);
    for (size_t i = 0; i < weights.size(); ++i) {
      if (r < weights[i]) return static_cast<int>(i);
      r -= weights[i];
    }
    return 0;
  }

 private:
  uint64_t Next64() { return (uint64_t{Next()} << 32) | Next(); }
  std::mt19937 engine_;
};

}  // namespace testing_support
