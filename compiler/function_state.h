// The state of the function whose body is being compiled: its symbol, its parameters and
// locals, the depth of nested expressions and blocks, and the operand whose value waits in
// the return slots.
#pragma once

#include "compiler/symbols.h"

namespace treva {

class CompilerContext;
struct Operand;

class FunctionState {
 public:
  // Starts a function with a body: no local yet, no nesting, no waiting result.
  void Begin(FunctionSymbol& function);
  // Ends it: its parameters and locals go out of scope.
  void End();

  // The function being compiled, or null between functions.
  FunctionSymbol* Function() const { return function_; }

  // Parameters and locals of the function being compiled; the lexer looks names up here
  // before the global table.
  SymbolTable localTable;

  // The return holder: the one operand whose value currently depends on the return slots,
  // or null. A call's result becomes the holder; an operand that takes over the value
  // takes the holder with it; the operands of a statement die with it, and so does the
  // holder (StatementScope).
  Operand* ReturnHolder() const { return returnHolder_; }
  void HoldCallResult(Operand& result) { returnHolder_ = &result; }
  // If the holder is from, makes it to (null when the value has been consumed).
  void MoveReturnHolder(const Operand& from, Operand* to) {
    if (returnHolder_ == &from) returnHolder_ = to;
  }

  // The span of one statement's expression (a condition, a RETURN value, an expression
  // statement), declared right after the operand that receives it: when it ends, no
  // operand waits in the return slots any longer.
  class StatementScope {
   public:
    explicit StatementScope(FunctionState& state) : state_(state) {}
    ~StatementScope() { state_.returnHolder_ = nullptr; }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

   private:
    FunctionState& state_;
  };

  // Every nested expression and block is compiled by a recursive call. A level deeper than
  // kMaxNesting (counting both) is refused with "Imbrication trop profonde" instead of
  // running out of stack.
  static constexpr int kMaxNesting = 4000;
  class NestingLevel {
   public:
    // state is the context's currentFunction.
    NestingLevel(FunctionState& state, CompilerContext& context) : state_(state) {
      if (state_.nesting_ == kMaxNesting) RefuseDeeperNesting(context);
      ++state_.nesting_;
    }
    ~NestingLevel() { --state_.nesting_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

   private:
    FunctionState& state_;
  };

 private:
  [[noreturn]] static void RefuseDeeperNesting(CompilerContext& context);

  FunctionSymbol* function_ = nullptr;
  Operand* returnHolder_ = nullptr;
  int nesting_ = 0;
};

}  // namespace treva
