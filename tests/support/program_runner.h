// Runs the compiler, the decompiler or the inspector in process on files held in memory.
#pragma once

#include <map>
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

// The image that the compiler makes in memory of the sources (file name to text); a
// compilation that fails is a test failure and gives an empty image.
std::string CompileToImage(const std::map<std::string, std::string>& sources);

}  // namespace testing_support
