/*
 * Builds one row per opcode at compile time from image/opcodes.def, and answers questions about an
 * opcode number from those rows: operand and result types, operator, precedence and name. Static
 * asserts tie the rows to the families of image/opcode.h. Row i holds opcode i, the stores alone
 * print as the assignment, and only the typed and logical opcodes have an operator of their own.
 * Operators are renumbered into a dense OperatorIndex: kAssignmentOperator for every store, the
 * next indices for the opcodes with their own operator in opcode order, and -1 for the rest.
 * kIndexOperator maps each index back to its Operator.
 */
#include "image/opcode_tables.h"

namespace image {
namespace {

// One row of image/opcodes.def.
struct OpcodeRow {
  const char* name;
  uint16_t number;
  ValueType a;
  ValueType b;
  ValueType result;
  Operator op;
};

constexpr std::array<OpcodeRow, kOpcodeCount> kOpcodes = {{
#define OPCODE(name, number, family, a, b, result, op) \
  {#name, number, ValueType::a, ValueType::b, ValueType::result, Operator::op},
#include "image/opcodes.def"
}};

// Holding this lets each function below index kOpcodes directly by opcode number.
constexpr bool NumbersFollowTheRows() {
  for (size_t i = 0; i < kOpcodes.size(); ++i)
    if (kOpcodes[i].number != i) return false;
  return true;
}
static_assert(NumbersFollowTheRows(), "opcodes.def lists every opcode once, in number order");

struct OperatorRow {
  std::string_view spelling;
  int precedence;
};

// Indexed by Operator; None has no spelling.
constexpr OperatorRow kOperators[] = {
    {},
#define OPERATOR(name, spelling, precedence) {spelling, precedence},
#include "image/opcodes.def"
};

// Assign is left out because all the stores share the one assignment index instead of getting one
// each.
constexpr bool HasOwnOperator(const OpcodeRow& row) {
  return row.op != Operator::None && row.op != Operator::Assign;
}

// With kAssignmentOperator at k, the first opcode with its own operator gets k+1, the next one
// gets k+2, and so on. Two opcodes with the same Operator still get distinct indices.
constexpr std::array<int, kOpcodeCount> kOperatorIndex = [] {
  std::array<int, kOpcodeCount> index{};
  int next = kAssignmentOperator + 1;
  for (size_t op = 0; op < kOpcodes.size(); ++op) {
    if (kOpcodes[op].op == Operator::Assign)
      index[op] = kAssignmentOperator;
    else
      index[op] = HasOwnOperator(kOpcodes[op]) ? next++ : -1;
  }
  return index;
}();

// The operator of each OperatorIndex.
constexpr std::array<Operator, kOperatorCount> kIndexOperator = [] {
  std::array<Operator, kOperatorCount> byIndex{};
  byIndex[kAssignmentOperator] = Operator::Assign;
  // Only rows that got an index from next++ are visited, so the cast never sees -1.
  for (size_t op = 0; op < kOpcodes.size(); ++op)
    if (HasOwnOperator(kOpcodes[op]))
      byIndex[static_cast<size_t>(kOperatorIndex[op])] = kOpcodes[op].op;
  return byIndex;
}();

// The stores, and only they, print as the assignment; the typed operators and the logical
// opcodes, and only they, have an operator of their own.
constexpr bool OperatorsFollowTheFamilies() {
  for (uint16_t op = 0; op < kOpcodeCount; ++op) {
    if ((kOpcodes[op].op == Operator::Assign) != IsStore(op)) return false;
    if (HasOwnOperator(kOpcodes[op]) != (IsTypedOperator(op) || IsLogical(op))) return false;
  }
  return true;
}
static_assert(OperatorsFollowTheFamilies());
// The store tables hold stores of the right kind.
constexpr bool StoreTablesHoldStores() {
  for (int t = 0; t < kValueTypeCount; ++t)
    if (!IsPlainStore(Code(kStoreOpcode[t])) || !IsFieldStore(Code(kStoreFieldOpcode[t])))
      return false;
  return true;
}
static_assert(StoreTablesHoldStores());

}  // namespace

// FamilyOf gives Unknown for numbers past the table, which fails both tests, so such an op gives
// Void without indexing kOpcodes. LeftType, RightType and NotOperandType check in the same way.
ValueType ResultType(uint16_t op) {
  return IsTypedOperator(op) || IsStore(op) ? kOpcodes[op].result : ValueType::Void;
}
ValueType LeftType(uint16_t op) {
  return IsTypedOperator(op) ? kOpcodes[op].a : ValueType::Void;
}
ValueType RightType(uint16_t op) {
  return IsTypedOperator(op) ? kOpcodes[op].b : ValueType::Void;
}
ValueType NotOperandType(uint16_t op) {
  return IsNot(op) ? kOpcodes[op].a : ValueType::Void;
}

Operator OperatorOf(uint16_t op) {
  return op < kOpcodeCount ? kOpcodes[op].op : Operator::None;
}

// An index out of range, such as the -1 that OperatorIndex returns, gives an empty spelling here
// and precedence 0 in the overload below.
std::string_view OperatorSpelling(int index) {
  return index >= 0 && index < kOperatorCount
             ? kOperators[Code(kIndexOperator[static_cast<size_t>(index)])].spelling
             : std::string_view();
}

int OperatorPrecedence(int index) {
  return index >= 0 && index < kOperatorCount
             ? kOperators[Code(kIndexOperator[static_cast<size_t>(index)])].precedence
             : 0;
}

// Takes the enumeration itself rather than an OperatorIndex. None reads the empty first row and so
// has precedence 0.
int OperatorPrecedence(Operator op) {
  return kOperators[Code(op)].precedence;
}

// -1 for numbers past the table and for opcodes with no operator.
int OperatorIndex(uint16_t op) {
  return op < kOpcodeCount ? kOperatorIndex[op] : -1;
}

const char* OpcodeName(uint16_t op) {
  return op < kOpcodeCount ? kOpcodes[op].name : "?";
}

}  // namespace image
