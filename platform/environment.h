// What a whole program run works on: its files, its console, its error stream and a
// memory measure.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>

#include "platform/console.h"
#include "platform/file_system.h"

namespace platform {

struct Environment {
  FileSystem& files;
  Console& console;
  // Bytes of dynamic memory in use; a run reports differences of two readings.
  std::function<size_t()> heapBytesInUse;
  // Standard error: the reasons of file failures, source diagnostics and warnings. A run
  // handed none writes them nowhere.
  std::ostream* errors = nullptr;
};

}  // namespace platform
