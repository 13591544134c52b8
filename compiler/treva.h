// The compiler as a whole program run.
#pragma once

#include <string>
#include <vector>

#include "platform/environment.h"

namespace treva {

// Runs the compiler with the given arguments (program name excluded) on the sources of
// the environment's current directory; returns the exit code.
int RunTreva(const std::vector<std::string>& args, platform::Environment& environment);

}  // namespace treva
