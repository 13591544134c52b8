// libFuzzer entry point: FuzzLenti on each input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzLenti(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
