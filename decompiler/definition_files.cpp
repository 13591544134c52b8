#include "decompiler/definition_files.h"

#include "decompiler/solvi_context.h"

namespace solvi {

// Placeholders until the definition files exist.
void WriteSystemFile(SolviContext&) {}
void WriteGlobalsFile(SolviContext&) {}
void WriteFieldsFile(SolviContext&) {}
bool IsSystemField(const SolviContext&, const image::DefRecord&) { return false; }

}  // namespace solvi
