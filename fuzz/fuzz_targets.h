// What the fuzzers check, as plain functions: each runs whole programs in process on files
// held in memory and stops the process (abort, which the fuzzer reports with the input) as
// soon as a promise is broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/testing_platform/memory_file_system.h"
#include "tests/testing_platform/memory_run.h"

namespace fuzzing {

using testing_platform::RunResult;

// Stops the process with the program's name, the promise broken and the run's output.
[[noreturn]] void Broken(std::string_view program, std::string_view promise, const RunResult& run);

// The promises of every run: exit code 0 or 1 and no temporary file left behind.
void CheckRun(std::string_view program, const RunResult& run,
              const platform::MemoryFileSystem& files);

// The sources that one fuzzer input stands for: the input is cut at each zero byte, and
// the pieces become a.qc, b.qc, ... (at most 8; the last piece keeps the rest).
std::map<std::string, std::string> SourcesFromInput(std::string_view input);

// TREVA on the sources of one input: exit 0 with an image written, or exit 1 with an
// error on the console, a line on standard error, and no image.
void FuzzTreva(std::string_view input);

// SOLVI on one input as the image: exit 0 with the three definition files written, or
// exit 1 with a message.
void FuzzSolvi(std::string_view input);

// The round trip: when TREVA accepts the sources of one input, SOLVI decompiles its image
// with exit 0; when the decompiled sources compile again, decompiling that image gives
// the same files.
void FuzzRoundTrip(std::string_view input);

// LENTI on one input as the image, in every listing and compared with itself: each listing
// ends with exit 0 or 1, and the comparison says "same program" (0) whenever the listings
// could load the image, or refuses it (2).
void FuzzLenti(std::string_view input);

}  // namespace fuzzing
