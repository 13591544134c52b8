// Pass 2: compiles every function body into block 1.
#pragma once

namespace treva {

class CompilerContext;

void CompilationPass(CompilerContext& context);

}  // namespace treva
