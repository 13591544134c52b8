#include "compiler/image_writer.h"

#include "compiler/compiler_context.h"

namespace treva {

// Placeholder until the image writer exists.
bool WriteImage(CompilerContext&, const std::string&) { return false; }

}  // namespace treva
