/*
 * Compiles expressions by recursive descent into image statements, tracking each subexpression as
 * an Operand that either sits in a slot or is a pending operation (opcode plus two slots) not yet
 * emitted. A pending operation is emitted into a fresh temporary by Materialize only when a
 * consumer needs a slot, or straight into its destination for assignments and call arguments.
 * Binary operators are parsed by precedence climbing over a table of levels. A call result lives
 * in the shared return slot, and the function state tracks the one operand reading it, so that
 * SaveWaitingResult can copy that result out before another call overwrites it.
 */
#include "compiler/expression_compiler.h"

#include <array>

#include "compiler/compiler_context.h"
#include "image/opcode_tables.h"
#include "image/records.h"

// Grammar rules above the parsing functions: "x" is a token (keywords in any case),
// [ x ] optional, { x } repeated, a | b either; other words are rules or token kinds.

namespace treva {
namespace {

using image::Opcode;
using image::ValueType;

constexpr std::string_view kWrongOperandType = "Opérande de type incorrect";
constexpr std::string_view kExpressionError = "Erreur dans l'expression";

// A definition record for a constant in slot, marked with kImmediateOffset; CompilePrimary appends
// one for every literal use.
image::DefRecord ImmediateRecord(ValueType type, uint16_t slot) {
  return image::DefRecord{image::Code(type), 0, slot, image::kImmediateOffset};
}

// Selects the negation by the operand's type; any type not listed takes NotReal.
Opcode NotOpcode(ValueType type) {
  switch (type) {
    case ValueType::String:
      return Opcode::NotString;
    case ValueType::Object:
      return Opcode::NotObject;
    case ValueType::PFunc:
      return Opcode::NotPFunc;
    default:
      return Opcode::NotReal;
  }
}

// Selects the load used for a field by the field's type; any type not listed takes LoadReal.
Opcode LoadOpcode(ValueType type) {
  switch (type) {
    case ValueType::Vector:
      return Opcode::LoadVector;
    case ValueType::String:
      return Opcode::LoadString;
    case ValueType::Object:
      return Opcode::LoadObject;
    case ValueType::PFunc:
      return Opcode::LoadPFunc;
    default:
      return Opcode::LoadReal;
  }
}

// Chosen by the left type only; OperationOf reports whether the right type matches.
Opcode EqualityOpcode(bool equal, ValueType type) {
  switch (type) {
    case ValueType::Vector:
      return equal ? Opcode::EqVector : Opcode::NeVector;
    case ValueType::String:
      return equal ? Opcode::EqString : Opcode::NeString;
    case ValueType::Object:
      return equal ? Opcode::EqObject : Opcode::NeObject;
    case ValueType::PFunc:
      return equal ? Opcode::EqPFunc : Opcode::NePFunc;
    default:
      return equal ? Opcode::EqReal : Opcode::NeReal;
  }
}

// Only reached for kLogical tokens, so the default case stands for "|".
Opcode LogicalOpcode(TokenCode code) {
  switch (code) {
    case TokenCode::TokAndAnd:
      return Opcode::And;
    case TokenCode::TokOrOr:
      return Opcode::Or;
    case TokenCode::TokAmp:
      return Opcode::BitAnd;
    default:
      return Opcode::BitOr;
  }
}

// The levels of the binary operators, from the loosest; kNoOperator for any other token.
enum OperatorLevel : int { kNoOperator, kLogical, kComparison, kSum, kProduct };

// Indexed by TokenCode up to TokEnd and value-initialised to kNoOperator, so only the tokens set
// below act as binary operators.
constexpr std::array<OperatorLevel, static_cast<size_t>(TokenCode::TokEnd) + 1> kOperatorLevels =
    [] {
      std::array<OperatorLevel, static_cast<size_t>(TokenCode::TokEnd) + 1> levels{};
      auto set = [&levels](TokenCode code, OperatorLevel level) {
        levels[static_cast<size_t>(code)] = level;
      };
      for (TokenCode code :
           {TokenCode::TokAndAnd, TokenCode::TokOrOr, TokenCode::TokAmp, TokenCode::TokBar})
        set(code, kLogical);
      for (TokenCode code : {TokenCode::TokEq, TokenCode::TokNe, TokenCode::TokLt, TokenCode::TokGt,
                             TokenCode::TokLe, TokenCode::TokGe})
        set(code, kComparison);
      set(TokenCode::TokPlus, kSum);
      set(TokenCode::TokMinus, kSum);
      set(TokenCode::TokStar, kProduct);
      set(TokenCode::TokSlash, kProduct);
      return levels;
    }();

// Requires a code no greater than TokEnd.
OperatorLevel LevelOf(TokenCode code) {
  return kOperatorLevels[static_cast<size_t>(code)];
}

// Whether the left operand's type admits the operator; it is checked before the operator
// is passed.
bool LeftOperandFits(TokenCode code, ValueType left) {
  // For example, a String left of "+" or "<" is rejected, while "==", "*" and the logical
  // operators accept any left type here.
  switch (code) {
    case TokenCode::TokPlus:
    case TokenCode::TokMinus:
      return left == ValueType::Real || left == ValueType::Vector;
    case TokenCode::TokLt:
    case TokenCode::TokGt:
    case TokenCode::TokLe:
    case TokenCode::TokGe:
      return left == ValueType::Real;
    default:
      return true;
  }
}

// The statement of "left operator right" and the type of its value; fits is false when the
// operand types do not suit the operator (checked once the right operand is compiled).
struct Operation {
  Opcode op;
  ValueType type;
  bool fits;
};

// Examples: Vector * Real gives MulVectorReal with a Vector value; Real * Vector gives
// MulRealVector; Vector * Vector gives a Real value and always fits; "+" with a Vector left gives
// AddVector and needs a Vector right.
Operation OperationOf(TokenCode code, ValueType left, ValueType right) {
  const bool same = left == right;
  const bool leftVector = left == ValueType::Vector;
  const bool rightVector = right == ValueType::Vector;
  switch (code) {
    case TokenCode::TokEq:
    case TokenCode::TokNe:
      // Equality of any type yields a Real, and fits only when both sides have the same type.
      return {EqualityOpcode(code == TokenCode::TokEq, left), ValueType::Real, same};
    case TokenCode::TokLt:
      return {Opcode::Less, ValueType::Real, same};
    case TokenCode::TokGt:
      return {Opcode::Greater, ValueType::Real, same};
    case TokenCode::TokLe:
      return {Opcode::LessEqual, ValueType::Real, same};
    case TokenCode::TokGe:
      return {Opcode::GreaterEqual, ValueType::Real, same};
    case TokenCode::TokPlus:
      return {leftVector ? Opcode::AddVector : Opcode::AddReal, left, same};
    case TokenCode::TokMinus:
      return {leftVector ? Opcode::SubVector : Opcode::SubReal, left, same};
    case TokenCode::TokStar: {
      const bool leftReal = left == ValueType::Real;
      const bool rightReal = right == ValueType::Real;
      if (leftVector && rightVector) return {Opcode::MulVector, ValueType::Real, true};
      if (leftVector) return {Opcode::MulVectorReal, ValueType::Vector, rightReal};
      if (rightVector) return {Opcode::MulRealVector, ValueType::Vector, leftReal};
      return {Opcode::MulReal, ValueType::Real, leftReal && rightReal};
    }
    case TokenCode::TokSlash:
      return {Opcode::DivReal, ValueType::Real,
              left == ValueType::Real && right == ValueType::Real};
    default:  // a logical operator keeps the left operand's type
      return {LogicalOpcode(code), left, true};
  }
}

}  // namespace

// Caches the context's current function, so the compiler must be built while the function being
// compiled is current.
ExpressionCompiler::ExpressionCompiler(CompilerContext& context)
    : context_(context), function_(context.currentFunction) {}

// The temporary's slots are zeroed and sized for the type; Void is used for a field address.
uint16_t ExpressionCompiler::NewTemporary(ValueType type) {
  return context_.AllocateZeroSlots(image::SlotSize(type));
}

// An in-slot operand costs no statement; a pending one is emitted once into a new temporary, whose
// slot the caller then keeps.
uint16_t ExpressionCompiler::Materialize(const Operand& operand) {
  if (!operand.IsPending()) return operand.slot;
  uint16_t temporary = NewTemporary(operand.type);
  context_.EmitStatement(operand.pendingOp, operand.slot, operand.operandB, temporary);
  return temporary;
}

// The caller has already materialised left, so left.slot is a value; left becomes the pending
// "left op right". slotType keeps left's former type, and the return holder moves from right to
// left, so a call result read through operandB is still tracked.
void ExpressionCompiler::CombinePending(Operand& left, Operand& right, Opcode op, ValueType type) {
  left.slotType = left.type;
  left.operandB = Materialize(right);
  left.operandBType = right.type;
  function_.MoveReturnHolder(right, &left);
  left.kind = OperandKind::Operation;
  left.pendingOp = op;
  left.type = type;
}

// Called before a call is compiled, because the call overwrites the return slot; the holder may
// read that slot directly or as the second operand of its pending operation.
void ExpressionCompiler::SaveWaitingResult() {
  Operand* holder = function_.ReturnHolder();
  if (holder == nullptr) return;
  const bool inSlot = holder->slot == image::kReturnSlot;
  const bool inOperandB = !inSlot && holder->IsPending() && holder->operandB == image::kReturnSlot;
  if (!inSlot && !inOperandB) return;
  // A Vector waiting in the return slots is saved whole, whatever the holder's own type.
  ValueType waiting = inOperandB            ? holder->operandBType
                      : holder->IsPending() ? holder->slotType
                                            : holder->type;
  // Example: "f(x) * w" with f returning a Vector is a pending MulVector with slotType Vector and
  // type Real, so all the Vector's slots are saved rather than a Real's.
  ValueType saved = waiting == ValueType::Vector ? ValueType::Vector : holder->type;
  uint16_t temporary = NewTemporary(saved);
  // Copies the return slot into the temporary, then redirects whichever operand read it.
  context_.EmitStatement(image::StoreOpcode(saved), image::kReturnSlot, temporary, 0);
  if (inSlot)
    holder->slot = temporary;
  else
    holder->operandB = temporary;
}

// expr = comparison { ( "&&" | "||" | "&" | "|" ) comparison } [ assignment ]
// comparison = sum { ( "==" | "!=" | "<" | ">" | "<=" | ">=" ) sum }
// sum = product { ( "+" | "-" ) product }
// product = postfix { ( "*" | "/" ) postfix }
// The four operator rules are compiled by CompileOperators, one level after the other.
void ExpressionCompiler::CompileExpression(Operand& result) {
  FunctionState::NestingLevel level(function_, context_);
  Lexer& lexer = context_.lexer;
  CompilePostfix(result);
  // Starting at kLogical takes operators of every level.
  if (LevelOf(lexer.Code()) != kNoOperator) CompileOperators(result, kLogical);
  // The assignment binds loosest: what the operators built becomes the target, and the value is a
  // whole expression, so "a = b = c" assigns from the right.
  if (lexer.Code() == TokenCode::TokAssign) {
    Operand target = result;
    // result is overwritten by CompileAssignment, so any call result it read is tracked by the
    // copy instead.
    function_.MoveReturnHolder(result, &target);
    CompileAssignment(target, result);
  }
}

// The operators of level minLevel and tighter after the operand left, each with its right
// operand: the right operand of an operator takes every tighter operator that follows it,
// so that the operators of one level group from the left.
void ExpressionCompiler::CompileOperators(Operand& left, int minLevel) {
  Lexer& lexer = context_.lexer;
  // Example: in "a + b * c - d", the right operand of "+" is b, and "*" is tighter, so b * c is
  // folded first; "-" is at the same level as "+", so the loop continues with (a + b * c) as left.
  for (int level = LevelOf(lexer.Code()); level >= minLevel; level = LevelOf(lexer.Code())) {
    const TokenCode code = lexer.Code();
    // A pending left from the previous round gets its own temporary here, since CombinePending
    // overwrites its pending operation.
    left.slot = Materialize(left);
    if (!LeftOperandFits(code, left.type)) context_.ReportError(kWrongOperandType);
    lexer.Expect(TokenCode::TokNone);
    Operand right;
    CompilePostfix(right);
    if (LevelOf(lexer.Code()) > level) CompileOperators(right, level + 1);
    const Operation operation = OperationOf(code, left.type, right.type);
    // Checked only now, because the outcome depends on the right operand's type.
    if (!operation.fits) context_.ReportError(kWrongOperandType);
    CombinePending(left, right, operation.op, operation.type);
  }
}

// assignment = "=" expr   (after a target: a variable or a field access, maybe in "(" ")")
void ExpressionCompiler::CompileAssignment(Operand& target, Operand& result) {
  Lexer& lexer = context_.lexer;
  if (!target.IsAssignable()) context_.ReportError("Ne peut affecter une valeur à une expression");
  lexer.Expect(TokenCode::TokAssign);
  Operand value;
  CompileExpression(value);

  // The address of a field is taken after the right side.
  const bool field = target.kind == OperandKind::FieldLoad;
  // The target was a pending field load (object slot, field slot); FieldAddress turns it into an
  // address held in a temporary.
  if (field) {
    uint16_t address = NewTemporary(ValueType::Void);
    context_.EmitStatement(Opcode::FieldAddress, target.slot, target.operandB, address);
    target.slot = address;
  }

  result = Operand{};
  // A pending value is written straight into a variable's slot, so "x = a + b" emits AddReal a, b
  // into x with no temporary, and the result reads x.
  if (value.IsPending() && !field) {
    context_.EmitStatement(value.pendingOp, value.slot, value.operandB, target.slot);
    // The value's call result, if any, is consumed by this statement.
    function_.MoveReturnHolder(value, nullptr);
    result.slot = target.slot;
  } else {
    // Otherwise the value is placed in a slot, which may be the return slot, so the result takes
    // over the return holder from the value.
    uint16_t source = Materialize(value);
    result.slot = source;
    function_.MoveReturnHolder(value, &result);
    Opcode store = field ? image::StoreFieldOpcode(target.type) : image::StoreOpcode(target.type);
    // A field is stored through the address computed above, a variable into its own slot.
    context_.EmitStatement(store, source, target.slot, 0);
  }
  result.type = target.type;
  // The target no longer reads the return slot (its address is in a temporary), and it
  // dies with the caller's frame.
  function_.MoveReturnHolder(target, nullptr);
}

// postfix = [ "!" ] primary { "." field }
void ExpressionCompiler::CompilePostfix(Operand& result) {
  Lexer& lexer = context_.lexer;
  // A variable, the most frequent operand, is compiled here; the rest out of line.
  if (lexer.Code() == TokenCode::TokVariable)
    CompileVariable(result);
  else if (lexer.Code() == TokenCode::TokNot)
    CompileNegation(result);
  else
    CompilePrimary(result);
  // Field accesses follow the whole prefix, so in "!o.f" the "." applies to the Real result of the
  // negation.
  if (lexer.Code() == TokenCode::TokDot) CompileFieldLoads(result);
}

// "!" primary
void ExpressionCompiler::CompileNegation(Operand& result) {
  context_.lexer.Expect(TokenCode::TokNot);
  CompilePrimary(result);
  // The operand is placed in a slot; the negation stays pending with no second operand, and
  // slotType keeps the operand's type for SaveWaitingResult.
  result.slot = Materialize(result);
  result.kind = OperandKind::Operation;
  result.slotType = result.type;
  result.pendingOp = NotOpcode(result.type);
  result.operandB = 0;
  result.operandBType = ValueType::Void;
  result.type = ValueType::Real;
}

// { "." field }
void ExpressionCompiler::CompileFieldLoads(Operand& result) {
  Lexer& lexer = context_.lexer;
  while (lexer.Code() == TokenCode::TokDot) {
    // Checked at each dot; after the first dot the type is the field's, so a chain needs Object
    // fields.
    if (result.type != ValueType::Object)
      context_.ReportError("Le \".\" doit suivre une expression de type Object");
    lexer.Expect(TokenCode::TokDot);
    const Symbol* symbol = lexer.Current().symbol;
    lexer.Expect(TokenCode::TokField);
    const auto* field = static_cast<const VariableSymbol*>(symbol);
    // Each earlier load is emitted here: "o.a.b" emits the load of a from o into a temporary, then
    // leaves the load of b pending on it.
    result.slot = Materialize(result);
    result.kind = OperandKind::FieldLoad;
    result.slotType = ValueType::Object;
    result.operandB = field->slot;
    result.operandBType = ValueType::PObjData;
    result.type = field->type;
    result.pendingOp = LoadOpcode(field->type);
  }
}

// variable
void ExpressionCompiler::CompileVariable(Operand& result) {
  Lexer& lexer = context_.lexer;
  const auto* variable = static_cast<const VariableSymbol*>(lexer.Current().symbol);
  lexer.Expect(TokenCode::TokVariable);
  result = Operand::InSlot(OperandKind::Variable, variable->slot, variable->type);
}

// primary = variable | function-use | real | string | vector | "(" expr ")"
void ExpressionCompiler::CompilePrimary(Operand& result) {
  Lexer& lexer = context_.lexer;
  const Token& token = lexer.Current();
  switch (token.code) {
    case TokenCode::TokVariable:
      CompileVariable(result);
      return;
    case TokenCode::TokFunction:
      CompileFunctionName(result);
      return;
    case TokenCode::TokReal: {
      // Each use of a literal appends its immediate definition, including uses that share the
      // pool's slot.
      uint16_t slot = context_.realPool.SlotOf(context_, token.real);
      context_.AppendGlobalDef(ImmediateRecord(ValueType::Real, slot));
      lexer.Expect(TokenCode::TokReal);
      result = Operand::InSlot(OperandKind::Constant, slot, ValueType::Real);
      return;
    }
    case TokenCode::TokString: {
      StringEntry& entry = context_.stringPool.Add(context_, token.text);
      // A zero slot marks an entry that has none yet; the first use allocates a slot holding the
      // string's offset, and later uses of the entry keep it.
      if (entry.slot == 0) {
        uint32_t offset = static_cast<uint32_t>(entry.offset);
        entry.slot = context_.AllocateSlots({&offset, 1});
      }
      context_.AppendGlobalDef(ImmediateRecord(ValueType::String, entry.slot));
      uint16_t slot = entry.slot;
      lexer.Expect(TokenCode::TokString);
      result = Operand::InSlot(OperandKind::Constant, slot, ValueType::String);
      return;
    }
    case TokenCode::TokVector: {
      uint16_t slot =
          context_.vectorPool.SlotOf(context_, token.vector[0], token.vector[1], token.vector[2]);
      context_.AppendGlobalDef(ImmediateRecord(ValueType::Vector, slot));
      lexer.Expect(TokenCode::TokVector);
      result = Operand::InSlot(OperandKind::Constant, slot, ValueType::Vector);
      return;
    }
    case TokenCode::TokLParen:
      lexer.Expect(TokenCode::TokLParen);
      CompileExpression(result);
      lexer.Expect(TokenCode::TokRParen);
      return;
    default:
      context_.ReportError(kExpressionError);
  }
}

// function-use = function [ arguments ]
void ExpressionCompiler::CompileFunctionName(Operand& result) {
  Lexer& lexer = context_.lexer;
  const auto* function = static_cast<const FunctionSymbol*>(lexer.Current().symbol);
  // Taken before the name is passed, so that a call warning points at the name rather than after
  // the arguments.
  SourcePlace place = CurrentPlace(context_);
  lexer.Expect(TokenCode::TokFunction);
  if (lexer.Code() == TokenCode::TokLParen) {
    // Example: in "f(x) + g(y)", the result of f waits in the return slot and is copied to a
    // temporary before g is called.
    SaveWaitingResult();
    Operand callee = Operand::InSlot(OperandKind::Function, function->slot, ValueType::PFunc);
    const int arguments = CompileCall(callee);
    context_.warnings.CallCompiled(*function, arguments, place);
    // The value sits in the return slot; holding it lets a later call save it first.
    result = Operand::InSlot(OperandKind::CallResult, image::kReturnSlot, function->type);
    function_.HoldCallResult(result);
  } else {
    // Without parentheses, the name is a PFunc value read from the function's slot.
    result = Operand::InSlot(OperandKind::Function, function->slot, ValueType::PFunc);
  }
}

// arguments = "(" [ argument { "," argument } ] ")"   (at most 8)
// argument = field | expr
int ExpressionCompiler::CompileCall(Operand& callee) {
  Lexer& lexer = context_.lexer;
  lexer.Expect(TokenCode::TokLParen);
  // Arguments are collected first; their stores to the argument slots are all emitted after the
  // last argument is compiled.
  std::array<Operand, image::kMaxCallArguments> arguments;
  int count = 0;
  if (lexer.Code() != TokenCode::TokRParen) {
    for (;;) {
      // Checked before a ninth argument is taken.
      if (count == image::kMaxCallArguments) context_.ReportError("Trop d'arguments");
      Operand& argument = arguments[static_cast<size_t>(count)];
      ++count;
      // A new name that is in the field table is passed as that field's slot, typed PObjData;
      // every other token is compiled as an expression.
      const Symbol* field = lexer.Code() == TokenCode::TokNewName
                                ? context_.fieldTable.Lookup(lexer.Current().text)
                                : nullptr;
      if (field != nullptr) {
        // A bare field name passes the field itself.
        argument =
            Operand::InSlot(OperandKind::Field, static_cast<const VariableSymbol*>(field)->slot,
                            ValueType::PObjData);
        lexer.Expect(TokenCode::TokNewName);
      } else {
        CompileExpression(argument);
      }
      if (lexer.Code() == TokenCode::TokRParen) break;
      lexer.Expect(TokenCode::TokComma);
    }
  }
  for (int i = 0; i < count; ++i) {
    Operand& argument = arguments[static_cast<size_t>(i)];
    // Argument slots are numbered from 1, so the first argument goes to ArgumentSlot(1).
    uint16_t destination = image::ArgumentSlot(i + 1);
    if (argument.IsPending())
      context_.EmitStatement(argument.pendingOp, argument.slot, argument.operandB, destination);
    else
      context_.EmitStatement(Opcode::StoreVector, argument.slot, destination, 0);
    // The argument's call result, if any, is consumed by its store.
    function_.MoveReturnHolder(argument, nullptr);
  }
  // The call opcode depends on the argument count, and the callee is read from the function's
  // slot.
  context_.EmitStatement(image::CallOpcode(count), callee.slot, 0, 0);
  lexer.Expect(TokenCode::TokRParen);
  return count;
}

}  // namespace treva
