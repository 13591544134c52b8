// Rebuilds every function of the image as a list of statement nodes.
#pragma once

#include "image/records.h"

namespace solvi {

class SolviContext;

// Whether a function's code is decompiled as a body: its first statement lies in block 1
// after statement 0, just after an EndFunction (where some function's code starts). Any
// other function, whatever the sign of its number, is external.
bool HasBody(SolviContext& context, const image::FunctionRecord& function);

// Writes "Décompilation...", decompiles every function after entry 0 of FunctionList
// (one BodyList entry each, in list order), shows the progress line and the memory report.
// Return types deduced from the uses of call results and from the functions' own return
// values are left in the functions' resultType.
// A malformed image stops the run through SolviContext::Stop.
void DecompileAll(SolviContext& context);

// Decompiles function number `functionNumber` of FunctionList and appends its body to
// BodyList (an empty body for an external function).
void DecompileFunction(SolviContext& context, int functionNumber);

}  // namespace solvi
