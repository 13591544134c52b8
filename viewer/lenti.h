// The inspector as a whole program run.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/environment.h"

namespace lenti {

// Runs the inspector with the given arguments (program name excluded) on the
// environment's files. Listings and comparisons go to the environment's console, error
// messages to its standard error. Returns the exit code: 0 success, 1 an error; with --compare,
// 0 the same program, 1 different programs, 2 an error.
int RunLenti(const std::vector<std::string>& args, platform::Environment& environment);

}  // namespace lenti
