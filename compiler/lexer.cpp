#include "compiler/lexer.h"

#include "compiler/compiler_context.h"

namespace treva {

// Placeholder until the lexer exists: every source is empty.
void Lexer::Reset() { token_.code = TokenCode::TokEnd; }
void Lexer::Expect(TokenCode code) {
  if (code != TokenCode::TokNone && code != token_.code) context_.ReportError("Symbole inattendu");
}
void Lexer::ReadToken() {}
bool Lexer::NextLine() { return false; }
void Lexer::SkipBlanks() {}
float Lexer::ReadNumber() { return 0.0f; }

}  // namespace treva
