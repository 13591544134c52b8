#include "decompiler/source_extraction.h"

#include "decompiler/solvi_context.h"

namespace solvi {

// Placeholder until source extraction exists.
void ExtractSources(SolviContext&) {}

}  // namespace solvi
