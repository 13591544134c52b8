/*
 * Runs the inspector's entry point on files held in a MemoryFileSystem. It collects standard
 * output and standard error into strings and returns them with the exit code.
 */
#include "tests/support/lenti_runner.h"

#include <sstream>

#include "platform/console.h"
#include "platform/environment.h"
#include "viewer/lenti.h"

namespace testing_support {

LentiResult RunLentiIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  platform::Console console(out, false);
  platform::Environment environment{files, console, [] { return size_t{0}; }, &err};
  LentiResult result;
  result.exitCode = lenti::RunLenti(args, environment);
  result.output = out.str();
  result.errors = err.str();
  return result;
}

}  // namespace testing_support
