#include "compiler/constant_pools.h"

#include <cstring>

#include "compiler/compiler_context.h"
#include "image/records.h"

namespace treva {

namespace {

// A hash of a text's exact bytes, taken eight at a time.
uint32_t TextHash(std::string_view text) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t hash = text.size() * kMultiplier;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t group = 0;
    std::memcpy(&group, text.data() + i, 8);
    hash = (hash ^ group) * kMultiplier;
  }
  if (i < text.size()) {
    uint64_t group = 0;
    std::memcpy(&group, text.data() + i, text.size() - i);
    hash = (hash ^ group) * kMultiplier;
  }
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

StringEntry& StringPool::Add(CompilerContext& context, std::string_view text) {
  const uint32_t hash = TextHash(text);
  if (!buckets_.empty()) {
    const size_t mask = buckets_.size() - 1;
    for (size_t i = hash & mask; buckets_[i].entry != 0; i = (i + 1) & mask)
      if (buckets_[i].hash == hash && TextOf(buckets_[i].entry - 1) == text)
        return entries_[buckets_[i].entry - 1];
  }
  if ((entries_.size() + 1) * 2 > buckets_.size()) Grow();
  StringEntry& entry = entries_.emplace_back();
  entry.offset = context.NextStringOffset();
  context.program.strings.insert(context.program.strings.end(), text.begin(), text.end());
  context.program.strings.push_back(0);
  texts_.append(text);
  textStarts_.push_back(texts_.size());
  const size_t mask = buckets_.size() - 1;
  size_t i = hash & mask;
  while (buckets_[i].entry != 0) i = (i + 1) & mask;
  buckets_[i] = Bucket{hash, static_cast<uint32_t>(entries_.size())};
  return entry;
}

void StringPool::Grow() {
  std::vector<Bucket> old = std::move(buckets_);
  buckets_.assign(old.empty() ? 64 : old.size() * 2, Bucket{});
  const size_t mask = buckets_.size() - 1;
  for (const Bucket& bucket : old) {
    if (bucket.entry == 0) continue;
    size_t i = bucket.hash & mask;
    while (buckets_[i].entry != 0) i = (i + 1) & mask;
    buckets_[i] = bucket;
  }
}

uint16_t RealPool::SlotOf(CompilerContext& context, float value) {
  const uint32_t key = value == 0.0f ? 0u : image::FloatBits(value);
  auto it = slots_.find(key);
  if (it != slots_.end()) return it->second;
  uint32_t bits = image::FloatBits(value);
  uint16_t slot = context.AllocateSlots({&bits, 1});
  slots_.emplace(key, slot);
  return slot;
}

uint16_t VectorPool::SlotOf(CompilerContext& context, float x, float y, float z) {
  std::array<float, 3> key{x, y, z};
  auto it = slots_.find(key);
  if (it != slots_.end()) return it->second;
  uint32_t bits[3] = {image::FloatBits(x), image::FloatBits(y), image::FloatBits(z)};
  uint16_t slot = context.AllocateSlots(bits);
  slots_.emplace(key, slot);
  return slot;
}

}  // namespace treva
