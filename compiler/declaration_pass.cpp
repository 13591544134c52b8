#include "compiler/declaration_pass.h"

#include "compiler/compiler_context.h"

namespace treva {

// Placeholders until the declaration pass exists.
void DeclarationPass(CompilerContext& context) {
  context.console.WriteLine("Première passe : analyse");
  context.lexer.Reset();
}
void DeclareVariables(CompilerContext&, SymbolTable&, DeclKind, FunctionSymbol*) {}

}  // namespace treva
