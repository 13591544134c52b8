// What a whole program run works on: its files, its console and a memory measure.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/console.h"
#include "platform/file_system.h"

namespace platform {

struct Environment {
  FileSystem& files;
  Console& console;
  // Bytes of dynamic memory in use; a run reports differences of two readings.
  std::function<size_t()> heapBytesInUse;
};

}  // namespace platform
