#include "compiler/treva.h"

#include "compiler/compiler_context.h"

namespace treva {

// Placeholder until the driver exists.
int RunTreva(const std::vector<std::string>&, platform::Environment&) { return 1; }

}  // namespace treva
