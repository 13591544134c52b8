// The pools that store every text and every literal constant of the image once.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/word_hash.h"

namespace treva {

class CompilerContext;

struct StringEntry {
  int32_t offset = 0;  // where the text starts in block 5
  uint16_t slot = 0;   // global slot holding the text as a constant; 0 while it has none
};

// Texts of block 5, each stored once (exact, case-sensitive bytes), in order of first use.
// Block 5 itself holds the texts the index compares with.
class StringPool {
 public:
  // Returns the entry of the text, appending the text and its zero byte to block 5 on
  // first use. Entries stay valid for the whole run.
  StringEntry& Add(CompilerContext& context, std::string_view text);

 private:
  // One bucket of the open-addressing index: the text's hash; an empty bucket has entry 0,
  // a filled one the entry's index plus 1. Eight bytes, so that the index stays small.
  struct Bucket {
    uint32_t hash = 0;
    uint32_t entry = 0;
  };
  // Where an entry's text stands in block 5, and its length.
  struct TextPlace {
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  // Where a hash's probing starts.
  size_t BucketOf(uint32_t hash) const { return hash & mask_; }
  void Grow();

  std::deque<StringEntry> entries_;  // a deque, so that entries never move
  std::vector<TextPlace> places_;    // by entry
  std::vector<Bucket> buckets_;      // a power of two in size, at most half full
  size_t mask_ = 0;                  // buckets_.size() - 1
};

// Global slots by a key of N words, in an open-addressing index at most half full.
template <size_t N>
class SlotIndex {
 public:
  using Key = std::array<uint32_t, N>;

  // The slot of key; on its first use, the one that make() allocates.
  template <typename Make>
  uint16_t SlotOf(const Key& key, Make make) {
    if ((size_ + 1) * 2 > buckets_.size()) Grow();
    size_t i = BucketOf(key);
    for (; buckets_[i].filled; i = (i + 1) & (buckets_.size() - 1))
      if (Same(buckets_[i].key, key)) return buckets_[i].slot;
    const uint16_t slot = make();
    buckets_[i] = Bucket{key, slot, true};
    ++size_;
    return slot;
  }

 private:
  struct Bucket {
    Key key{};
    uint16_t slot = 0;
    bool filled = false;
  };
  // Word by word, without the call to memcmp that comparing the arrays makes.
  static bool Same(const Key& a, const Key& b) {
    uint32_t difference = 0;
    for (size_t k = 0; k < N; ++k) difference |= a[k] ^ b[k];
    return difference == 0;
  }
  size_t BucketOf(const Key& key) const {
    uint64_t hash = 0;
    for (uint32_t word : key) hash = (hash ^ word) * word_hash::kMultiplier;
    return static_cast<size_t>(hash >> shift_);
  }
  void Grow() {
    std::vector<Bucket> old = std::move(buckets_);
    buckets_.assign(old.empty() ? 64 : old.size() * 2, Bucket{});
    shift_ = 64 - std::countr_zero(buckets_.size());
    for (const Bucket& bucket : old) {
      if (!bucket.filled) continue;
      size_t i = BucketOf(bucket.key);
      while (buckets_[i].filled) i = (i + 1) & (buckets_.size() - 1);
      buckets_[i] = bucket;
    }
  }

  std::vector<Bucket> buckets_;  // a power of two in size
  int shift_ = 64;               // 64 - log2(buckets_.size()): the hash bits that choose
  size_t size_ = 0;
};

// One global slot per distinct real constant; values compare as floats, so 0 and -0
// are one entry, and the first sign used is the one stored. (A literal is never a NaN.)
class RealPool {
 public:
  uint16_t SlotOf(CompilerContext& context, float value);

 private:
  SlotIndex<1> slots_;  // by the value's bits, -0 counted as 0
};

// One group of three global slots per distinct vector constant (componentwise float
// comparison, as for reals).
class VectorPool {
 public:
  uint16_t SlotOf(CompilerContext& context, float x, float y, float z);

 private:
  SlotIndex<3> slots_;  // by the components' bits, -0 counted as 0
};

}  // namespace treva
