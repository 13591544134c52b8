#include "decompiler/text_render.h"

#include "decompiler/solvi_context.h"

namespace solvi {

// Placeholders until text rendering exists.
std::string NameText(SolviContext&, int32_t) { return {}; }
void WriteLiteral(SolviContext&, int32_t) {}
std::string FormatReal(float) { return {}; }

}  // namespace solvi
