// Runs the inspector in-process on files held in memory.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/memory_file_system.h"

namespace testing_support {

struct LentiResult {
  int exitCode = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

LentiResult RunLentiIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args);

}  // namespace testing_support
