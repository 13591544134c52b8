/*
 * Runs a program once in a fresh environment over the given files, and returns its exit code with
 * the captured console and error text.
 */
#include "tests/testing_platform/memory_run.h"

namespace testing_platform {

RunResult RunInMemory(const Program& program, platform::FileSystem& files,
                      const std::vector<std::string>& args) {
  MemoryEnvironment environment(files);
  RunResult result;
  result.exitCode = program(args, environment.Get());
  result.output = environment.Output();
  result.errors = environment.Errors();
  return result;
}

}  // namespace testing_platform
