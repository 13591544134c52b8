// Runs the compiler, the decompiler or the inspector in process on files held in memory.
#pragma once

#include <string>
#include <vector>

#include "tests/testing_platform/memory_file_system.h"
#include "tests/testing_platform/memory_run.h"

namespace testing_support {

using testing_platform::RunResult;

// The memory measure of these runs always reads 0.
RunResult RunTrevaIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args = {});
RunResult RunSolviIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args = {});
RunResult RunLentiIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args);

}  // namespace testing_support
