// Whole program runs in process: the environment of one run, with its console and standard
// error kept in memory for the caller to read. Shared by the tests and the fuzzers.
#pragma once

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace testing_platform {

// The environment of one run: the caller's files, a console that is not a terminal, a
// standard error, and a memory measure that reads heapReading.
class MemoryEnvironment {
 public:
  explicit MemoryEnvironment(platform::FileSystem& files)
      : environment_{files, console_, [this] { return heapReading; }, &errors_} {}
  MemoryEnvironment(const MemoryEnvironment&) = delete;
  MemoryEnvironment& operator=(const MemoryEnvironment&) = delete;

  platform::Environment& Get() { return environment_; }
  platform::Console& Console() { return console_; }
  // Everything written to the console, and to standard error, so far.
  std::string Output() const { return out_.str(); }
  std::string Errors() const { return errors_.str(); }
  void ClearOutput() { out_.str(""); }

  // What the memory measure reads, in bytes.
  size_t heapReading = 0;

 private:
  std::ostringstream out_;
  std::ostringstream errors_;
  platform::Console console_{out_, false};
  platform::Environment environment_;
};

// A whole program: arguments (program name excluded) and environment in, exit code out.
using Program = std::function<int(const std::vector<std::string>&, platform::Environment&)>;

struct RunResult {
  int exitCode = -1;
  std::string output;  // everything written to the console
  std::string errors;  // everything written to standard error
};

// Runs a program on the files (in memory or on disk) in a fresh MemoryEnvironment, whose
// memory measure reads 0.
RunResult RunInMemory(const Program& program, platform::FileSystem& files,
                      const std::vector<std::string>& args = {});

}  // namespace testing_platform
