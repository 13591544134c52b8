/*
 * Begins and ends the per-function compile state, and reports the error that refuses a nesting
 * level deeper than allowed.
 */
#include "compiler/function_state.h"

#include "compiler/compiler_context.h"

namespace treva {

void FunctionState::Begin(FunctionSymbol& function) {
  function_ = &function;
  returnHolder_ = nullptr;
  nesting_ = 0;
}

void FunctionState::End() {
  // Once cleared, the lexer finds names only in the global table.
  localTable.Clear();
  function_ = nullptr;
}

void FunctionState::RefuseDeeperNesting(CompilerContext& context) {
  context.ReportError("Imbrication trop profonde");
}

}  // namespace treva
