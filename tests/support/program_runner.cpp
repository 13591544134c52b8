#include "tests/support/program_runner.h"

#include "compiler/treva.h"
#include "decompiler/solvi.h"
#include "viewer/lenti.h"

namespace testing_support {

RunResult RunTrevaIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args) {
  return testing_platform::RunInMemory(treva::RunTreva, files, args);
}

RunResult RunSolviIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args) {
  return testing_platform::RunInMemory(solvi::RunSolvi, files, args);
}

RunResult RunLentiIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args) {
  return testing_platform::RunInMemory(lenti::RunLenti, files, args);
}

}  // namespace testing_support
