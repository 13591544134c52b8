#include "decompiler/function_printer.h"

#include "decompiler/solvi_context.h"

namespace solvi {

// Placeholders until function printing exists.
void PrintHeader(SolviContext&, int) {}
void PrintBody(SolviContext&, int) {}

}  // namespace solvi
