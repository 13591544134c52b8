// Shared helpers of the robustness tests: whole runs of both programs on files held in
// memory, and the checks that every such run must pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/program_generator.h"
#include "tests/support/program_runner.h"
#include "tests/support/random.h"

namespace robustness {

using testing_support::Random;

using testing_support::CompileToImage;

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
