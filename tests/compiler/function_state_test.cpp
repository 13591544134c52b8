/*
 * Checks how FunctionState tracks the operand that holds a pending call result. HoldCallResult
 * sets the holder, and MoveReturnHolder passes it on only when called with the current holder. The
 * end of a StatementScope and a call to Begin both clear it. It also checks that Begin and End set
 * and clear the current function, and that End empties localTable.
 */
#include "compiler/function_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "compiler/expression_compiler.h"

namespace {

using image::ValueType;
using treva::FunctionState;
using treva::FunctionSymbol;
using treva::Operand;
using treva::VariableSymbol;

TEST(FunctionState, TheReturnHolderFollowsTheOperandThatTakesTheValueOver) {
  FunctionState state;
  Operand call;
  Operand sum;
  Operand other;
  EXPECT_EQ(state.ReturnHolder(), nullptr);
  state.HoldCallResult(call);
  EXPECT_EQ(state.ReturnHolder(), &call);
  // Only the holder hands the holder on.
  state.MoveReturnHolder(other, &sum);
  EXPECT_EQ(state.ReturnHolder(), &call);
  state.MoveReturnHolder(call, &sum);
  EXPECT_EQ(state.ReturnHolder(), &sum);
  // call stopped being the holder at the previous move, so this move is ignored, just like the
  // earlier one from other.
  state.MoveReturnHolder(call, &other);
  EXPECT_EQ(state.ReturnHolder(), &sum);
  // A consumed value leaves nothing waiting.
  state.MoveReturnHolder(sum, nullptr);
  EXPECT_EQ(state.ReturnHolder(), nullptr);
}

TEST(FunctionState, NothingWaitsAfterAStatementOrAtTheStartOfAFunction) {
  FunctionState state;
  Operand value;
  {
    FunctionState::StatementScope scope(state);
    state.HoldCallResult(value);
    EXPECT_EQ(state.ReturnHolder(), &value);
  }
  EXPECT_EQ(state.ReturnHolder(), nullptr);

  FunctionSymbol function("f", ValueType::Real);
  // A result still pending before Begin must not carry over into the new function.
  state.HoldCallResult(value);
  state.Begin(function);
  EXPECT_EQ(state.Function(), &function);
  EXPECT_EQ(state.ReturnHolder(), nullptr);
}

TEST(FunctionState, LocalsGoOutOfScopeWithTheFunction) {
  FunctionState state;
  FunctionSymbol function("f", ValueType::Void);
  state.Begin(function);
  state.localTable.Insert(std::make_unique<VariableSymbol>("x", ValueType::Real));
  // The entry was inserted as "x", so this expects lookups in the table to ignore case.
  EXPECT_TRUE(state.localTable.Contains("X"));
  state.End();
  EXPECT_FALSE(state.localTable.Contains("x"));
  EXPECT_EQ(state.Function(), nullptr);
}

}  // namespace
