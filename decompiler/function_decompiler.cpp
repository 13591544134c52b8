#include "decompiler/function_decompiler.h"

#include "decompiler/solvi_context.h"

namespace solvi {

// Placeholder until the function decompiler exists.
void DecompileAll(SolviContext&) {}

}  // namespace solvi
