#include "tests/support/program_runner.h"

#include "compiler/treva.h"
#include "decompiler/solvi.h"
#include "platform/environment.h"

namespace testing_support {
namespace {

template <typename Program>
RunResult RunIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args,
                Program program) {
  std::ostringstream out, errors;
  platform::Console console(out, false);
  platform::Environment environment{files, console, [] { return size_t{0}; }, &errors};
  RunResult result;
  result.exitCode = program(args, environment);
  result.output = out.str();
  result.errors = errors.str();
  return result;
}

}  // namespace

RunResult RunTrevaIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args) {
  return RunIn(files, args, treva::RunTreva);
}

RunResult RunSolviIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args) {
  return RunIn(files, args, solvi::RunSolvi);
}

}  // namespace testing_support
