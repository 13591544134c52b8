#include "compiler/constant_pools.h"

#include "compiler/compiler_context.h"
#include "image/records.h"

namespace treva {

StringEntry& StringPool::Add(CompilerContext& context, std::string_view text) {
  if (auto found = entries_.find(text); found != entries_.end()) return found->second;
  StringEntry& entry = entries_.try_emplace(std::string(text)).first->second;
  entry.offset = context.NextStringOffset();
  context.program.strings.insert(context.program.strings.end(), text.begin(), text.end());
  context.program.strings.push_back(0);
  return entry;
}

uint16_t RealPool::SlotOf(CompilerContext& context, float value) {
  auto it = slots_.find(value);
  if (it != slots_.end()) return it->second;
  uint32_t bits = image::FloatBits(value);
  uint16_t slot = context.AllocateSlots({&bits, 1});
  slots_.emplace(value, slot);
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
