// The decompiler as a whole program run.
#pragma once

#include <string>
#include <vector>

#include "platform/environment.h"

namespace solvi {

struct SolviError;

// Writes the message of a stopped run on the console; returns its exit code.
int ReportStop(platform::Console& console, const SolviError& error);

// Runs the decompiler with the given arguments (program name excluded); its output
// files go to the environment's current directory. Returns the exit code.
int RunSolvi(const std::vector<std::string>& args, platform::Environment& environment);

}  // namespace solvi
