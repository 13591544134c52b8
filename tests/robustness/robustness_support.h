// Shared helpers of the robustness tests: a seeded source of choices, whole runs of both
// programs on files held in memory, and the checks that every such run must pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/program_generator.h"

namespace robustness {

// Choices taken from the raw output of std::mt19937 only, so that a seed gives the same
// cases on every machine and standard library.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  uint32_t Next() { return static_cast<uint32_t>(engine_()); }
  // 0 .. n-1 (0 when n is 0).
  uint64_t Below(uint64_t n) { return n == 0 ? 0 : Next64() % n; }
  int64_t Between(int64_t low, int64_t high) {
    return low + static_cast<int64_t>(Below(static_cast<uint64_t>(high - low) + 1));
  }
  bool Percent(int p) { return Below(100) < static_cast<uint64_t>(p); }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

 private:
  uint64_t Next64() { return (uint64_t{Next()} << 32) | Next(); }
  std::mt19937 engine_;
};

// The image that the compiler makes of a program; fails the test when it does not compile.
std::string CompileToImage(const testing_support::GeneratedProgram& sources);

// A generated program of about `lines` lines.
testing_support::GeneratedProgram Generate(uint32_t seed, int lines, bool roundTrip = true);

// Runs the decompiler in-process on an image held in memory as "progs.dat" and checks what
// every run must give, whatever the image: no exception leaves the run, the exit code is 0
// or 1, an exit code of 1 comes after a console message, and every file written is a plain
// name in the current directory. `what` names the case in failure messages.
testing::AssertionResult DecompilesSafely(const std::string& image, const std::string& what);

// Runs the inspector in-process on a damaged image, in every listing and compared with the
// undamaged image, and checks what every run must give: no exception leaves the run; when
// the decompiler's loader refuses the image, each run writes a message on standard error,
// nothing on standard output, and exits with 1 (2 with --compare); otherwise each listing
// exits with 0 and writes nothing on standard error, and the comparison exits with 0 or 1
// (0 only when the images are the same bytes or say "Même programme.").
testing::AssertionResult InspectsSafely(const std::string& image, const std::string& undamaged,
                                        const std::string& what);

// Runs the compiler in-process on the sources and checks what every run must give: no
// exception leaves the run, the exit code is 0 or 1, an exit code of 0 leaves an image, and
// an exit code of 1 ends the console output with the three-line error report. When the
// compilation succeeds and `image` is given, it receives the image.
testing::AssertionResult CompilesSafely(
    const std::vector<std::pair<std::string, std::string>>& sources, const std::string& what,
    std::string* image = nullptr);

// Whether the console output ends with the compiler's three-line error report:
// " --- Erreur à la ligne N : message", the source line, then blanks and a caret.
testing::AssertionResult EndsWithErrorReport(const std::string& output);

// The text of a console output or file, with control characters shown as \xNN, cut to a
// length that a failure message can carry.
std::string Printable(const std::string& text, size_t limit = 400);

}  // namespace robustness
