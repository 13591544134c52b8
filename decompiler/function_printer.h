// Writes a function's header, local variables and body.
#pragma once

#include "image/records.h"

namespace solvi {

class SolviContext;

// Writes the header line of function `functionNumber` of FunctionList ("Real function f(x :
// Real);") and its "var" section to the output file, declaring each parameter and local.
// A parameter or local slot outside the global slots, or without a definition node, is
// passed over (nothing is written for it).
void PrintHeader(SolviContext& context, int functionNumber);
// Writes the function's body between "{" and "}" (or "external " and its number), then an
// empty line.
void PrintBody(SolviContext& context, int functionNumber);

}  // namespace solvi
