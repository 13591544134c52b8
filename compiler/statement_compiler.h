// The statement compiler: one block of a function body, "{" to "}", with the jumps of IF,
// WHILE and DO.
#pragma once

namespace treva {

class ExpressionCompiler;

// Compiles the block at the current token ("{") and its nested blocks into block 1.
void CompileBlock(ExpressionCompiler& expressions);

}  // namespace treva
