// The amount of dynamic memory in use, for memory reports.
#pragma once

#include <cstddef>

namespace platform {

// Bytes of heap memory currently allocated by the process (0 where it cannot be measured).
size_t HeapBytesInUse();

}  // namespace platform
