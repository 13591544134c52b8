// Runs a whole compiler or decompiler in-process on files held in memory.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "platform/memory_file_system.h"

namespace testing_support {

struct RunResult {
  int exitCode = -1;
  std::string output;  // everything written to the console
  std::string errors;  // everything written to standard error
};

// The memory measure of these runs always reads 0.
RunResult RunTrevaIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args = {});
RunResult RunSolviIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args = {});

}  // namespace testing_support
