// The hash of a text taken eight bytes at a time, which the symbol tables (names without
// regard to case) and the string pool (exact texts) both use.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace treva::word_hash {

inline constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

// The word of the `count` (at most 8) bytes at `bytes`, in memory order, zero after them.
inline uint64_t Group(const char* bytes, size_t count) {
  uint64_t group = 0;
  std::memcpy(&group, bytes, count);
  return group;
}
// The hash so far, with one more group, of which only the bits of `keep` count.
inline constexpr uint64_t Mix(uint64_t hash, uint64_t group, uint64_t keep) {
  return (hash ^ (group & keep)) * kMultiplier;
}
// The 32-bit hash: every bit of it depends on every byte of the text, so that its low bits
// alone can choose a bucket.
inline constexpr uint32_t Finish(uint64_t hash) {
  return static_cast<uint32_t>(((hash ^ (hash >> 32)) * kMultiplier) >> 32);
}

// The hash of a text, of which only the bits of `keep` count in each group.
inline uint32_t OfText(std::string_view text, uint64_t keep) {
  const size_t length = text.size();
  uint64_t hash = length * kMultiplier;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) hash = Mix(hash, Group(text.data() + i, 8), keep);
  if (i < length) hash = Mix(hash, Group(text.data() + i, length - i), keep);
  return Finish(hash);
}

}  // namespace treva::word_hash
