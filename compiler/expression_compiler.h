// The expression compiler: turns one expression of a function body into statements and
// describes where its value ends up.
#pragma once

#include <cstdint>

#include "image/opcode.h"
#include "image/value_type.h"

namespace treva {

class CompilerContext;
class FunctionState;

// What an Operand stands for. The two pending kinds, last, describe a statement not yet
// emitted, pendingOp(slot, operandB, result), whose result slot the consumer chooses; every
// other kind holds its value in slot.
enum class OperandKind : uint8_t {
  Value,       // a value already computed: the value of an assignment
  Variable,    // a variable or parameter
  Constant,    // a literal, in its constant slot
  Function,    // a function named without "(", as a value: its PFunc slot
  CallResult,  // a call's result: the return slots, or the temporary it was saved into
  Field,       // a bare field name passed as a call argument: its PObjData slot
  Operation,   // pending: an operator or a negation
  FieldLoad,   // pending: the load of field operandB of the object in slot
};

// A compiled (sub)expression.
struct Operand {
  OperandKind kind = OperandKind::Value;
  image::ValueType type = image::ValueType::Void;
  uint16_t slot = 0;  // the value's slot, or operand a of the pending statement
  // The pending kinds only: the statement's opcode and operand b, and the types of the
  // values it reads from slot and operandB, which say what waits in the return slots when
  // one of them is slot 1.
  image::Opcode pendingOp{};
  uint16_t operandB = 0;
  image::ValueType slotType = image::ValueType::Void;
  image::ValueType operandBType = image::ValueType::Void;

  // An operand whose value is in slot.
  static Operand InSlot(OperandKind kind, uint16_t slot, image::ValueType type) {
    Operand operand;
    operand.kind = kind;
    operand.slot = slot;
    operand.type = type;
    return operand;
  }

  // Whether the value is the result of a statement not yet emitted.
  bool IsPending() const { return kind >= OperandKind::Operation; }
  // Whether the operand may stand left of "=": a variable or a field of an object.
  bool IsAssignable() const {
    return kind == OperandKind::Variable || kind == OperandKind::FieldLoad;
  }
};

// Compiles the expressions of one function body; the body's state (return holder, nesting)
// is the context's currentFunction.
class ExpressionCompiler {
 public:
  explicit ExpressionCompiler(CompilerContext& context);
  ExpressionCompiler(const ExpressionCompiler&) = delete;
  ExpressionCompiler& operator=(const ExpressionCompiler&) = delete;

  CompilerContext& Context() { return context_; }

  // One full expression (logical operators and assignment) from the current token.
  void CompileExpression(Operand& result);
  // The slot holding the operand's value: a pending operand is emitted into a fresh
  // temporary of its type. The operand itself is not changed.
  uint16_t Materialize(const Operand& operand);
  // "(" arguments ")" at the current token and the call of the function whose number is in
  // callee.slot (read when the call is emitted, after the arguments have been compiled).
  // Returns the number of arguments.
  int CompileCall(Operand& callee);

 private:
  // Continues the operand left with the binary operators of level minLevel and tighter.
  void CompileOperators(Operand& left, int minLevel);
  void CompilePostfix(Operand& result);
  void CompileVariable(Operand& result);
  // The less frequent parts of a postfix, kept out of line so that the path of a variable
  // through CompilePostfix stays short.
  [[gnu::noinline]] void CompileNegation(Operand& result);
  [[gnu::noinline]] void CompileFieldLoads(Operand& result);
  [[gnu::noinline]] void CompilePrimary(Operand& result);
  void CompileFunctionName(Operand& result);
  void CompileAssignment(Operand& target, Operand& result);
  // Saves a call result that waits in the return slot before another call overwrites it.
  void SaveWaitingResult();
  // Turns L into the pending operation op(L, R) of the given result type.
  void CombinePending(Operand& left, Operand& right, image::Opcode op, image::ValueType type);
  uint16_t NewTemporary(image::ValueType type);

  CompilerContext& context_;
  FunctionState& function_;  // the context's currentFunction
};

}  // namespace treva
