#include "compiler/statement_compiler.h"

#include <cstdint>

#include "compiler/compiler_context.h"
#include "compiler/expression_compiler.h"
#include "image/records.h"

// Grammar rules above the parsing functions: "x" is a token (keywords in any case),
// [ x ] optional, { x } repeated, a | b either; other words are rules or token kinds.

namespace treva {
namespace {

using image::Opcode;
using image::ValueType;

class StatementCompiler {
 public:
  explicit StatementCompiler(ExpressionCompiler& expressions)
      : expressions_(expressions), context_(expressions.Context()), lexer_(context_.lexer) {}

  // block = "{" { statement } "}"
  // statement = ";" | sharp-statement | if-statement | while-statement | do-statement
  //             | return-statement | "EXIT" ";" | expr-statement
  void CompileBlock() {
    FunctionState::NestingLevel level(context_.currentFunction, context_);
    lexer_.Expect(TokenCode::TokLBrace);
    for (;;) {
      switch (lexer_.Code()) {
        case TokenCode::TokSemicolon:
          lexer_.Expect(TokenCode::TokSemicolon);
          break;
        case TokenCode::TokRBrace:
          lexer_.Expect(TokenCode::TokRBrace);
          return;
        case TokenCode::TokSharp:
          CompileSharp();
          break;
        case TokenCode::TokIf:
          CompileIf();
          break;
        case TokenCode::TokWhile:
          CompileWhile();
          break;
        case TokenCode::TokDo:
          CompileDo();
          break;
        case TokenCode::TokReturn:
          CompileReturn();
          break;
        case TokenCode::TokExit:
          lexer_.Expect(TokenCode::TokExit);
          context_.EmitStatement(Opcode::Return, 0, 0, 0);
          lexer_.Expect(TokenCode::TokSemicolon);
          break;
        default:
          CompileExpressionStatement();
          break;
      }
    }
  }

 private:
  // A jump distance as its 16-bit operand; a distance the operand cannot hold stops the
  // compilation.
  uint16_t Distance(int32_t distance) {
    if (distance < INT16_MIN || distance > INT16_MAX) context_.ReportError("Saut trop long");
    return static_cast<uint16_t>(static_cast<int16_t>(distance));
  }

  // "(" expression ")": returns the slot that holds the condition's value.
  // condition = "(" expr ")"
  uint16_t CompileCondition() {
    lexer_.Expect(TokenCode::TokLParen);
    Operand condition;
    FunctionState::StatementScope scope(context_.currentFunction);
    expressions_.CompileExpression(condition);
    lexer_.Expect(TokenCode::TokRParen);
    return expressions_.Materialize(condition);
  }

  // sharp-statement = "#" real function ";"
  void CompileSharp() {
    lexer_.Expect(TokenCode::TokSharp);
    float value = lexer_.Current().real;
    lexer_.Expect(TokenCode::TokReal);
    const Symbol* symbol = lexer_.Current().symbol;
    lexer_.Expect(TokenCode::TokFunction);
    const auto* function = static_cast<const FunctionSymbol*>(symbol);
    uint16_t constant = context_.realPool.SlotOf(context_, value);
    context_.AppendGlobalDef(image::DefRecord{static_cast<uint8_t>(ValueType::Real), 0, constant,
                                              image::kImmediateOffset});
    context_.EmitStatement(Opcode::Sharp, constant, function->slot, 0);
    lexer_.Expect(TokenCode::TokSemicolon);
  }

  // if-statement = "IF" condition block [ "ELSE" block ]
  void CompileIf() {
    lexer_.Expect(TokenCode::TokIf);
    uint16_t condition = CompileCondition();
    int32_t jumpIfNot = context_.NextStatement();
    context_.EmitStatement(Opcode::JumpIfNot, condition, 0, 0);
    CompileBlock();
    const bool hasElse = lexer_.Code() == TokenCode::TokElse;
    context_.PatchOperandB(jumpIfNot,
                           Distance(context_.NextStatement() - jumpIfNot + (hasElse ? 1 : 0)));
    if (!hasElse) return;
    int32_t jump = context_.NextStatement();
    context_.EmitStatement(Opcode::Jump, 0, 0, 0);
    lexer_.Expect(TokenCode::TokElse);
    CompileBlock();
    context_.PatchOperandA(jump, Distance(context_.NextStatement() - jump));
  }

  // while-statement = "WHILE" condition block
  void CompileWhile() {
    lexer_.Expect(TokenCode::TokWhile);
    int32_t conditionStart = context_.NextStatement();
    uint16_t condition = CompileCondition();
    int32_t jumpIfNot = context_.NextStatement();
    context_.EmitStatement(Opcode::JumpIfNot, condition, 0, 0);
    CompileBlock();
    context_.EmitStatement(Opcode::Jump, Distance(conditionStart - context_.NextStatement()), 0, 0);
    context_.PatchOperandB(jumpIfNot, Distance(context_.NextStatement() - jumpIfNot));
  }

  // do-statement = "DO" block "WHILE" condition ";"
  void CompileDo() {
    lexer_.Expect(TokenCode::TokDo);
    int32_t bodyStart = context_.NextStatement();
    CompileBlock();
    lexer_.Expect(TokenCode::TokWhile);
    uint16_t condition = CompileCondition();
    context_.EmitStatement(Opcode::JumpIf, condition,
                           Distance(bodyStart - context_.NextStatement()), 0);
    lexer_.Expect(TokenCode::TokSemicolon);
  }

  // return-statement = "RETURN" expr ";"
  void CompileReturn() {
    lexer_.Expect(TokenCode::TokReturn);
    Operand value;
    FunctionState::StatementScope scope(context_.currentFunction);
    expressions_.CompileExpression(value);
    context_.EmitStatement(Opcode::Return, expressions_.Materialize(value), 0, 0);
    lexer_.Expect(TokenCode::TokSemicolon);
  }

  // expr-statement = expr [ arguments ] ";"   (arguments after a PFUNC value only)
  void CompileExpressionStatement() {
    Operand value;
    FunctionState::StatementScope scope(context_.currentFunction);
    expressions_.CompileExpression(value);
    value.slot = expressions_.Materialize(value);
    // A call through a function value: a PFunc variable or field read.
    if (lexer_.Code() == TokenCode::TokLParen && value.type == ValueType::PFunc)
      expressions_.CompileCall(value);
    lexer_.Expect(TokenCode::TokSemicolon);
  }

  ExpressionCompiler& expressions_;
  CompilerContext& context_;
  Lexer& lexer_;
};

}  // namespace

void CompileBlock(ExpressionCompiler& expressions) {
  StatementCompiler(expressions).CompileBlock();
}

}  // namespace treva
