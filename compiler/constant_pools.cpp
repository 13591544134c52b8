/*
 * Stores each distinct text once in block 5 and each distinct real or vector constant once in
 * global slots. StringPool indexes text hashes and compares candidates with the bytes already in
 * block 5; the real and vector pools key a SlotIndex by the constants' bits and allocate slots
 * only on a key's first use.
 */
#include "compiler/constant_pools.h"

#include <cstring>

#include "compiler/compiler_context.h"
#include "compiler/word_hash.h"
#include "image/records.h"

namespace treva {
namespace {

// The bits that stand for a value in a pool's index: -0 is counted as 0, so that the two
// compare equal, as floats do.
uint32_t KeyBits(float value) {
  return value == 0.0f ? 0u : image::FloatBits(value);
}

}  // namespace

StringEntry& StringPool::Add(CompilerContext& context, std::string_view text) {
  std::string& strings = context.program.strings;
  const uint32_t hash = word_hash::OfText(text, ~uint64_t{0});
  // On the first call there are no buckets, so the search is skipped and Grow below makes 64.
  // Probing is linear, wraps through mask_ and stops at the first empty bucket; the hash is
  // compared before the bytes.
  for (size_t i = BucketOf(hash); !buckets_.empty(); i = (i + 1) & mask_) {
    const Bucket& bucket = buckets_[i];
    if (bucket.entry == 0) break;
    if (bucket.hash != hash) continue;
    const TextPlace place = places_[bucket.entry - 1];
    if (place.length == text.size() &&
        std::memcmp(strings.data() + place.offset, text.data(), text.size()) == 0)
      return entries_[bucket.entry - 1];
  }
  // Keeps the index at most half full: with 64 buckets the 32nd entry fits, since 32 * 2 is not
  // more than 64, and the 33rd doubles it to 128.
  if ((entries_.size() + 1) * 2 > buckets_.size()) Grow();
  StringEntry& entry = entries_.emplace_back();
  entry.offset = context.NextStringOffset();
  places_.push_back(
      TextPlace{static_cast<uint32_t>(entry.offset), static_cast<uint32_t>(text.size())});
  strings.append(text).push_back('\0');
  size_t i = BucketOf(hash);
  while (buckets_[i].entry != 0) i = (i + 1) & mask_;
  // entries_.size() is now the new entry's index plus 1, the value a filled bucket holds.
  buckets_[i] = Bucket{hash, static_cast<uint32_t>(entries_.size())};
  return entry;
}

void StringPool::Grow() {
  std::vector<Bucket> old = std::move(buckets_);
  // Rehashing reuses the stored hashes, so no text is read again.
  buckets_.assign(old.empty() ? 64 : old.size() * 2, Bucket{});
  mask_ = buckets_.size() - 1;
  for (const Bucket& bucket : old) {
    if (bucket.entry == 0) continue;
    size_t i = BucketOf(bucket.hash);
    while (buckets_[i].entry != 0) i = (i + 1) & mask_;
    buckets_[i] = bucket;
  }
}

uint16_t RealPool::SlotOf(CompilerContext& context, float value) {
  return slots_.SlotOf({KeyBits(value)}, [&] {
    uint32_t bits = image::FloatBits(value);
    return context.AllocateSlots({&bits, 1});
  });
}

uint16_t VectorPool::SlotOf(CompilerContext& context, float x, float y, float z) {
  return slots_.SlotOf({KeyBits(x), KeyBits(y), KeyBits(z)}, [&] {
    uint32_t bits[3] = {image::FloatBits(x), image::FloatBits(y), image::FloatBits(z)};
    return context.AllocateSlots(bits);
  });
}

}  // namespace treva
