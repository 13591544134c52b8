#include "compiler/compilation_pass.h"

#include "compiler/compiler_context.h"

namespace treva {

// Placeholder until the compilation pass exists: reads the stream to its end.
void CompilationPass(CompilerContext& context) {
  context.console.WriteLine("Deuxième passe : compilation");
  context.lexer.Reset();
  while (context.lexer.Code() != TokenCode::TokEnd) context.lexer.Expect(TokenCode::TokNone);
  context.ClearProgressLine();
}

}  // namespace treva
