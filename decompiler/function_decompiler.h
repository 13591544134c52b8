// Rebuilds every function of the image as a list of statement nodes.
#pragma once

namespace solvi {

class SolviContext;

// Writes "Décompilation...", decompiles every function after entry 0 of FunctionList
// (one BodyList entry each, in list order), shows the progress line and the memory report.
// Return types deduced from the uses of call results are left in the functions' resultType.
// A malformed image stops the run through SolviContext::Stop.
void DecompileAll(SolviContext& context);

// Decompiles function number `functionNumber` of FunctionList and appends its body to
// BodyList (an empty body for an external function).
void DecompileFunction(SolviContext& context, int functionNumber);

}  // namespace solvi
