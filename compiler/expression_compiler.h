// The expression compiler: turns one expression of a function body into statements and
// describes where its value ends up.
#pragma once

#include <cstdint>

#include "image/opcode.h"
#include "image/value_type.h"

namespace treva {

class CompilerContext;

// Flags of an Operand.
inline constexpr uint8_t kPending = 1;     // the value is the result of a statement not yet emitted
inline constexpr uint8_t kAssignable = 2;  // the operand may stand left of "="

// A compiled (sub)expression. A pending operand stands for pendingOp(slot, operandB, result),
// whose result slot the consumer chooses.
struct Operand {
  uint16_t slot = 0;      // the value's slot, or operand a of the pending statement
  uint16_t operandB = 0;  // operand b of the pending statement
  image::Opcode pendingOp = image::Opcode::EndFunction;
  image::ValueType type = image::ValueType::Void;
  uint8_t flags = 0;
  // Types of the values read by a pending statement from slot and operandB: they say what
  // waits in the return slots when one of them is slot 1.
  image::ValueType slotType = image::ValueType::Void;
  image::ValueType operandBType = image::ValueType::Void;

  bool IsPending() const { return (flags & kPending) != 0; }
  bool IsAssignable() const { return (flags & kAssignable) != 0; }
};

// Compiles the expressions of one function body. It owns the function's ReturnHolder: the
// operand whose value currently waits in the return slot, if any.
class ExpressionCompiler {
 public:
  explicit ExpressionCompiler(CompilerContext& context) : context_(context) {}
  ExpressionCompiler(const ExpressionCompiler&) = delete;
  ExpressionCompiler& operator=(const ExpressionCompiler&) = delete;

  CompilerContext& Context() { return context_; }

  // Every nested expression and block is compiled by a recursive call. A level deeper than
  // kMaxNesting (counting both) is refused with "Imbrication trop profonde" instead of
  // running out of stack.
  static constexpr int kMaxNesting = 4000;
  class NestingLevel {
   public:
    explicit NestingLevel(ExpressionCompiler& compiler);
    ~NestingLevel() { --compiler_.nesting_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

   private:
    ExpressionCompiler& compiler_;
  };

  // One full expression (logical operators and assignment) from the current token.
  void CompileExpression(Operand& result);
  // The slot holding the operand's value: a pending operand is emitted into a fresh
  // temporary of its type. The operand itself is not changed.
  uint16_t Materialize(const Operand& operand);
  // "(" arguments ")" at the current token and the call of the function whose number is in
  // callee.slot (read when the call is emitted, after the arguments have been compiled).
  // Returns the number of arguments.
  int CompileCall(Operand& callee);
  // If the ReturnHolder refers to from, makes it refer to to (which may be null).
  void MoveReturnHolder(const Operand& from, Operand* to);
  // Reports "Opérande de type incorrect" unless the operand has the type.
  void CheckType(const Operand& operand, image::ValueType type);
  void ClearReturnHolder() { returnHolder_ = nullptr; }

 private:
  void CompileComparison(Operand& result);
  void CompileSum(Operand& result);
  void CompileProduct(Operand& result);
  void CompilePostfix(Operand& result);
  void CompilePrimary(Operand& result);
  void CompileFunctionName(Operand& result);
  void CompileAssignment(Operand& target, Operand& result);
  // Saves a call result that waits in the return slot before another call overwrites it.
  void SaveWaitingResult();
  // Turns L into the pending operation op(L, R) of the given result type.
  void CombinePending(Operand& left, Operand& right, image::Opcode op, image::ValueType type);
  uint16_t NewTemporary(image::ValueType type);

  CompilerContext& context_;
  Operand* returnHolder_ = nullptr;
  int nesting_ = 0;
};

}  // namespace treva
