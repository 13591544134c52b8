/*
 * Checks the image opcode tables against the instruction set: opcode numbers and names, value type
 * names and slot sizes, the choice of store opcode, opcode families and their predicates, call
 * arities, operand roles, the typing tables, and the operator index, spelling and precedence
 * tables. The first tests check single entries. The later tests rebuild each table from
 * kInstructionSet, the name list in number order, reading types off the names with StartsWith and
 * TypeNamedAtEnd, and compare every entry. AllNumbers adds 66..70 and 0xFFFF, so each lookup's
 * answer for a number that is no opcode ("?", Void, Unknown, Unused, -1, empty spelling,
 * precedence 0) is checked too.
 */
#include "image/opcode_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "image/opcode.h"
#include "image/value_type.h"

namespace {

using image::Opcode;
using image::ValueType;

TEST(ValueTypes, NamesAndSlotSizes) {
  EXPECT_EQ(image::TypeName(0), "Void");
  EXPECT_EQ(image::TypeName(5), "PObjData");
  EXPECT_EQ(image::TypeName(6), "PFunc");
  EXPECT_EQ(image::TypeName(7), "??");
  EXPECT_EQ(image::SlotSize(ValueType::Vector), 3);
  EXPECT_EQ(image::SlotSize(ValueType::PFunc), 1);
}

TEST(Opcodes, NumberingMatchesTheInstructionSet) {
  EXPECT_EQ(image::Code(Opcode::FieldAddress), 30);
  EXPECT_EQ(image::Code(Opcode::Return), 43);
  EXPECT_EQ(image::Code(image::CallOpcode(8)), 59);
  EXPECT_EQ(image::Code(Opcode::BitOr), 65);
  EXPECT_STREQ(image::OpcodeName(60), "Sharp");
  EXPECT_STREQ(image::OpcodeName(66), "?");
}

// StoreOpcode and StoreFieldOpcode pick the store for a value type, and a Void value is stored
// with the Real variant in both tables.
TEST(StoreTables, VoidTravelsAsReal) {
  EXPECT_EQ(image::StoreOpcode(ValueType::Void), Opcode::StoreReal);
  EXPECT_EQ(image::StoreOpcode(ValueType::Vector), Opcode::StoreVector);
  EXPECT_EQ(image::StoreOpcode(ValueType::PObjData), Opcode::StorePObjData);
  EXPECT_EQ(image::StoreFieldOpcode(ValueType::Void), Opcode::StoreFieldReal);
  EXPECT_EQ(image::StoreFieldOpcode(ValueType::String), Opcode::StoreFieldString);
  EXPECT_EQ(image::StoreFieldOpcode(ValueType::PFunc), Opcode::StoreFieldPFunc);
}

TEST(TypingTables, CopiesThatNeitherConvertNorDeduce) {
  // Copies with 32, 35, 36 and the untyped loads read their values as Void.
  for (int op : {28, 30, 32, 35, 36, 41}) EXPECT_EQ(image::ResultType(op), ValueType::Void) << op;
  // Field stores give the type they name: 38 is StoreFieldVector, 42 is StoreFieldPFunc.
  EXPECT_EQ(image::ResultType(38), ValueType::Vector);
  EXPECT_EQ(image::ResultType(42), ValueType::PFunc);
  EXPECT_EQ(image::ResultType(2), ValueType::Real);  // Vector * Vector
}

// Mixed products take one type on each side: 3 is MulRealVector (Real left, Vector right) and 4 is
// MulVectorReal. The loads from 24 on have no typed left operand. Among the Not opcodes, 45
// (NotVector) has a Void operand while 44 and 48 keep their named types.
TEST(TypingTables, MixedProductsAndComparisons) {
  EXPECT_EQ(image::LeftType(3), ValueType::Real);
  EXPECT_EQ(image::RightType(3), ValueType::Vector);
  EXPECT_EQ(image::LeftType(4), ValueType::Vector);
  EXPECT_EQ(image::RightType(4), ValueType::Real);
  EXPECT_EQ(image::LeftType(12), ValueType::String);
  EXPECT_EQ(image::RightType(19), ValueType::PFunc);
  EXPECT_EQ(image::LeftType(24), ValueType::Void);
  EXPECT_EQ(image::NotOperandType(44), ValueType::Real);
  EXPECT_EQ(image::NotOperandType(45), ValueType::Void);
  EXPECT_EQ(image::NotOperandType(48), ValueType::PFunc);
}

// Each typing table answers only inside its own range: 43 (Return) gives no result, 31 (StoreReal)
// has no left operand, and 43 and 49 lie just outside the Not range of 44..48.
TEST(TypingTables, NoTableAnswersOutsideItsRange) {
  EXPECT_EQ(image::ResultType(43), ValueType::Void);
  EXPECT_EQ(image::LeftType(31), ValueType::Void);
  EXPECT_EQ(image::NotOperandType(43), ValueType::Void);
  EXPECT_EQ(image::NotOperandType(49), ValueType::Void);
}

// OperatorIndex maps an opcode to an operator index, and OperatorSpelling and OperatorPrecedence
// are looked up by that index, not by opcode. Both stores 31 and 42 share index 0, the assignment,
// while the logical opcodes 62..65 move down to 31..34.
TEST(OperatorTables, IndexSpellingAndPrecedence) {
  struct Case {
    int op;
    int index;
    const char* spelling;
    int precedence;
  };
  const Case cases[] = {
      {1, 1, " * ", 20},    {5, 5, " / ", 20},    {9, 9, " - ", 30},    {14, 14, " == ", 40},
      {19, 19, " != ", 40}, {22, 22, " < ", 40},  {25, 25, ".", 10},    {31, 0, " = ", 60},
      {42, 0, " = ", 60},   {62, 31, " && ", 50}, {63, 32, " || ", 50}, {64, 33, " & ", 50},
      {65, 34, " | ", 50},
  };
  for (const Case& c : cases) {
    // The opcode is streamed with each failure so the failing row can be told apart.
    EXPECT_EQ(image::OperatorIndex(c.op), c.index) << c.op;
    EXPECT_EQ(image::OperatorSpelling(c.index), c.spelling) << c.op;
    EXPECT_EQ(image::OperatorPrecedence(c.index), c.precedence) << c.op;
  }
  // Opcodes that never print as an operator get -1: EndFunction, Return, the Not opcodes, the
  // three jumps, Sharp, and the first unknown number 66.
  for (int op : {0, 43, 44, 49, 50, 51, 60, 61, 66}) EXPECT_EQ(image::OperatorIndex(op), -1) << op;
}

// The opcode names in number order, as the instruction set lists them.
constexpr std::string_view kInstructionSet[] = {"EndFunction",
                                                "MulReal",
                                                "MulVector",
                                                "MulRealVector",
                                                "MulVectorReal",
                                                "DivReal",
                                                "AddReal",
                                                "AddVector",
                                                "SubReal",
                                                "SubVector",
                                                "EqReal",
                                                "EqVector",
                                                "EqString",
                                                "EqObject",
                                                "EqPFunc",
                                                "NeReal",
                                                "NeVector",
                                                "NeString",
                                                "NeObject",
                                                "NePFunc",
                                                "LessEqual",
                                                "GreaterEqual",
                                                "Less",
                                                "Greater",
                                                "LoadReal",
                                                "LoadVector",
                                                "LoadString",
                                                "LoadObject",
                                                "LoadPObjData",
                                                "LoadPFunc",
                                                "FieldAddress",
                                                "StoreReal",
                                                "StoreVector",
                                                "StoreString",
                                                "StoreObject",
                                                "StorePObjData",
                                                "StorePFunc",
                                                "StoreFieldReal",
                                                "StoreFieldVector",
                                                "StoreFieldString",
                                                "StoreFieldObject",
                                                "StoreFieldPObjData",
                                                "StoreFieldPFunc",
                                                "Return",
                                                "NotReal",
                                                "NotVector",
                                                "NotString",
                                                "NotObject",
                                                "NotPFunc",
                                                "JumpIf",
                                                "JumpIfNot",
                                                "Call0",
                                                "Call1",
                                                "Call2",
                                                "Call3",
                                                "Call4",
                                                "Call5",
                                                "Call6",
                                                "Call7",
                                                "Call8",
                                                "Sharp",
                                                "Jump",
                                                "And",
                                                "Or",
                                                "BitAnd",
                                                "BitOr"};

// Numbers to try: every opcode, the first numbers above them, and the largest.
std::vector<uint16_t> AllNumbers() {
  std::vector<uint16_t> numbers;
  // 0..70 covers the 66 opcodes 0..65 and five numbers above them.
  for (uint16_t op = 0; op <= 70; ++op) numbers.push_back(op);
  // 0xFFFF is the largest uint16_t, the far end for table lookups.
  numbers.push_back(0xFFFF);
  return numbers;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps to the text's length, so a prefix longer than the text compares unequal instead
  // of throwing.
  return text.substr(0, prefix.size()) == prefix;
}

// The value type whose name ends an opcode name ("EqString" -> String), or Void.
ValueType TypeNamedAtEnd(std::string_view name) {
  // Tries the type codes from the highest down and returns the first name found at the end.
  // Example: "EqString" ends in "String"; "Call3" matches no type and gives Void.
  for (int code = image::kValueTypeCount - 1; code >= 0; --code) {
    const std::string_view type = image::TypeName(code);
    // The strict size check means a match must follow some prefix, so a name equal to a bare type
    // name does not count.
    if (name.size() > type.size() && name.substr(name.size() - type.size()) == type)
      return static_cast<ValueType>(code);
  }
  return ValueType::Void;
}

TEST(Opcodes, EveryNameAndNumberOfTheInstructionSet) {
  // ASSERT, not EXPECT: if the counts differ the loop below would read past kInstructionSet.
  ASSERT_EQ(image::kOpcodeCount, static_cast<int>(std::size(kInstructionSet)));
  for (uint16_t op = 0; op < image::kOpcodeCount; ++op)
    EXPECT_EQ(image::OpcodeName(op), kInstructionSet[op]) << op;
  // 66 and 67 are the first numbers past the set and 0xFFFF the largest; all three name as "?".
  for (uint16_t op : {66, 67, 0xFFFF}) EXPECT_STREQ(image::OpcodeName(op), "?") << op;
  // The longest name, StoreFieldPObjData, is 18 characters.
  EXPECT_EQ(image::kLongestOpcodeName, std::string_view("StoreFieldPObjData").size());
}

TEST(Opcodes, FamiliesFollowTheNumberRanges) {
  using F = image::OpcodeFamily;
  // Expected family by number range. Each test falls through to the next, so op 25 fails op <= 23
  // and lands in FieldAccess (24..30). Numbers from 66 up are Unknown.
  auto expected = [](uint16_t op) {
    if (op == 0) return F::EndFunction;
    if (op <= 23) return F::Binary;
    if (op <= 30) return F::FieldAccess;
    if (op <= 36) return F::Store;
    if (op <= 42) return F::FieldStore;
    if (op == 43) return F::Return;
    if (op <= 48) return F::Not;
    if (op <= 50) return F::ConditionalJump;
    if (op <= 59) return F::Call;
    if (op == 60) return F::Sharp;
    if (op == 61) return F::Jump;
    if (op <= 65) return F::Logical;
    return F::Unknown;
  };
  for (uint16_t op : AllNumbers()) {
    const F family = expected(op);
    EXPECT_EQ(image::FamilyOf(op), family) << op;
    // Typed operators are exactly the Binary and FieldAccess families, opcodes 1..30.
    EXPECT_EQ(image::IsTypedOperator(op), family == F::Binary || family == F::FieldAccess) << op;
    EXPECT_EQ(image::IsFieldAccess(op), family == F::FieldAccess) << op;
    EXPECT_EQ(image::IsPlainStore(op), family == F::Store) << op;
    EXPECT_EQ(image::IsFieldStore(op), family == F::FieldStore) << op;
    EXPECT_EQ(image::IsStore(op), family == F::Store || family == F::FieldStore) << op;
    EXPECT_EQ(image::IsNot(op), family == F::Not) << op;
    EXPECT_EQ(image::IsCall(op), family == F::Call) << op;
    EXPECT_EQ(image::IsLogical(op), family == F::Logical) << op;
    // Only JumpIf, JumpIfNot and Jump count as jumps; calls and Return do not.
    EXPECT_EQ(image::IsJump(op), op == 49 || op == 50 || op == 61) << op;
  }
  // The names agree with the families.
  for (uint16_t op = 0; op < image::kOpcodeCount; ++op) {
    // Checks the families against the names too, so a number moved within the set fails here as
    // well as in the range check above.
    const std::string_view name = kInstructionSet[op];
    // "StoreField" also starts with "Store", so a plain store must be excluded from it explicitly.
    EXPECT_EQ(image::IsPlainStore(op), StartsWith(name, "Store") && !StartsWith(name, "StoreField"))
        << name;
    EXPECT_EQ(image::IsFieldStore(op), StartsWith(name, "StoreField")) << name;
    EXPECT_EQ(image::IsNot(op), StartsWith(name, "Not")) << name;
    EXPECT_EQ(image::IsCall(op), StartsWith(name, "Call")) << name;
  }
}

TEST(Opcodes, CallOpcodeCountsItsArguments) {
  EXPECT_EQ(image::kMaxCallArguments, 8);
  // Walks every arity from 0 to the maximum. Example: n = 3 gives opcode 54, named "Call3", whose
  // argument count reads back as 3.
  for (int n = 0; n <= image::kMaxCallArguments; ++n) {
    const uint16_t op = image::Code(image::CallOpcode(n));
    EXPECT_EQ(image::OpcodeName(op), "Call" + std::to_string(n));
    EXPECT_EQ(image::CallArgumentCount(op), n);
  }
}

TEST(Opcodes, OperandRolesFollowTheOperandColumns) {
  using R = image::OperandRole;
  struct Case {
    // Roles of the three operands a, b and c, in the column order listed below.
    Opcode op;
    R a, b, c;
  };
  // left, right, result; object, field, result; source, destination; source, reference;
  // value; operand, result; condition, jump; function; constant, function; jump.
  const Case cases[] = {
      {Opcode::MulReal, R::Read, R::Read, R::Written},
      {Opcode::Greater, R::Read, R::Read, R::Written},
      {Opcode::LoadReal, R::Read, R::Read, R::Written},
      {Opcode::FieldAddress, R::Read, R::Read, R::Written},
      {Opcode::StoreReal, R::Read, R::Written, R::Unused},
      {Opcode::StorePFunc, R::Read, R::Written, R::Unused},
      {Opcode::StoreFieldReal, R::Read, R::Read, R::Unused},
      {Opcode::StoreFieldPFunc, R::Read, R::Read, R::Unused},
      {Opcode::Return, R::Read, R::Unused, R::Unused},
      {Opcode::NotReal, R::Read, R::Unused, R::Written},
      {Opcode::NotPFunc, R::Read, R::Unused, R::Written},
      {Opcode::JumpIf, R::Read, R::Jump, R::Unused},
      {Opcode::JumpIfNot, R::Read, R::Jump, R::Unused},
      {Opcode::Call0, R::Read, R::Unused, R::Unused},
      {Opcode::Call8, R::Read, R::Unused, R::Unused},
      {Opcode::Sharp, R::Read, R::Read, R::Unused},
      {Opcode::Jump, R::Jump, R::Unused, R::Unused},
      {Opcode::And, R::Read, R::Read, R::Written},
      {Opcode::BitOr, R::Read, R::Read, R::Written},
      {Opcode::EndFunction, R::Unused, R::Unused, R::Unused},
  };
  for (const Case& c : cases) {
    // RolesOf takes the raw number, so the enum is converted with Code first.
    const image::OperandRoles roles = image::RolesOf(image::Code(c.op));
    EXPECT_EQ(roles.a, c.a) << image::OpcodeName(image::Code(c.op));
    EXPECT_EQ(roles.b, c.b) << image::OpcodeName(image::Code(c.op));
    EXPECT_EQ(roles.c, c.c) << image::OpcodeName(image::Code(c.op));
  }
  // Unknown numbers, including ones far past the set, have all three operands Unused, the same as
  // EndFunction.
  for (uint16_t op : {66, 1000, 0xFFFF}) {
    const image::OperandRoles roles = image::RolesOf(op);
    EXPECT_EQ(roles.a, R::Unused);
    EXPECT_EQ(roles.b, R::Unused);
    EXPECT_EQ(roles.c, R::Unused);
  }
}

// The typing tables, worked out from the opcode names: an opcode named for a type reads or
// gives that type, with the exceptions that the instruction set lists.
TEST(TypingTables, FollowTheNamesOfTheOpcodes) {
  // Short names for the three types the rules below need; every table entry starts as Void.
  const ValueType R = ValueType::Real, Vec = ValueType::Vector, V = ValueType::Void;
  for (uint16_t op : AllNumbers()) {
    // Numbers past the set get an empty name, which no branch matches, so all four tables must
    // answer Void for them.
    const std::string_view name = op < image::kOpcodeCount ? kInstructionSet[op] : "";
    ValueType left = V, right = V, result = V, notOperand = V;
    // Ops 1..9 are Mul, Div, Add and Sub, each prefix three letters long, which substr(3) removes.
    if (op >= 1 && op <= 9) {  // Mul, Div, Add, Sub and the types: one, or left then right
      // Example: "MulRealVector" leaves "RealVector", so the op is mixed, left is Real and right
      // (the type at the end) is Vector, and the result is Vector.
      const std::string_view types = name.substr(3);
      const bool mixed = types == "RealVector" || types == "VectorReal";
      left = mixed ? (StartsWith(types, "Real") ? R : Vec) : TypeNamedAtEnd(name);
      right = TypeNamedAtEnd(name);
      // The product of two vectors is a number; any other operation with a Vector is one.
      result = name == "MulVector" ? R : (left == Vec || right == Vec ? Vec : R);
    } else if (StartsWith(name, "Eq") || StartsWith(name, "Ne")) {
      // Both sides of Eq and Ne take the named type, and the answer is always a Real.
      left = right = TypeNamedAtEnd(name);
      result = R;
    } else if (op >= 20 && op <= 23) {  // <=, >=, <, >
      // The four ordered comparisons 20..23 carry no type in their names and are all Real.
      left = right = result = R;
    } else if (StartsWith(name, "Load")) {  // the field's type; PObjData is read untyped
      // Loads have no left or right type. LoadPObjData (28) gives Void, and FieldAddress (30)
      // matches no branch, so it stays Void as well.
      result = TypeNamedAtEnd(name) == ValueType::PObjData ? V : TypeNamedAtEnd(name);
    } else if (StartsWith(name, "StoreField")) {
      // Same rule for field stores: only StoreFieldPObjData (41) gives Void.
      result = TypeNamedAtEnd(name) == ValueType::PObjData ? V : TypeNamedAtEnd(name);
    } else if (StartsWith(name, "Store")) {  // only 31, 33 and 34 convert or deduce
      const ValueType copied = TypeNamedAtEnd(name);
      // Example: StoreVector (32) copies a Vector but its result entry is Void, like StorePObjData
      // (35) and StorePFunc (36).
      result =
          copied == R || copied == ValueType::String || copied == ValueType::Object ? copied : V;
    } else if (StartsWith(name, "Not")) {
      // NotVector is the one Not whose operand is Void rather than its named type.
      notOperand = name == "NotVector" ? V : TypeNamedAtEnd(name);
    }
    EXPECT_EQ(image::LeftType(op), left) << op;
    EXPECT_EQ(image::RightType(op), right) << op;
    EXPECT_EQ(image::ResultType(op), result) << op;
    EXPECT_EQ(image::NotOperandType(op), notOperand) << op;
  }
}

TEST(OperatorTables, EveryOpcodeWithItsOperator) {
  // The printed operator of each opcode that prints as one.
  auto printed = [](std::string_view name) -> std::string_view {
    if (StartsWith(name, "Mul")) return " * ";
    if (StartsWith(name, "Div")) return " / ";
    if (StartsWith(name, "Add")) return " + ";
    if (StartsWith(name, "Sub")) return " - ";
    if (StartsWith(name, "Eq")) return " == ";
    if (StartsWith(name, "Ne")) return " != ";
    if (name == "LessEqual") return " <= ";
    if (name == "GreaterEqual") return " >= ";
    if (name == "Less") return " < ";
    if (name == "Greater") return " > ";
    if (StartsWith(name, "Load") || name == "FieldAddress") return ".";
    if (StartsWith(name, "Store")) return " = ";
    if (name == "And") return " && ";
    if (name == "Or") return " || ";
    if (name == "BitAnd") return " & ";
    if (name == "BitOr") return " | ";
    return {};
  };
  // Ranks the spellings: field access 10, products 20, sums 30, comparisons 40, the logical and
  // bit operators 50, assignment 60.
  auto precedence = [](std::string_view spelling) {
    if (spelling == ".") return 10;
    if (spelling == " * " || spelling == " / ") return 20;
    if (spelling == " + " || spelling == " - ") return 30;
    if (spelling == " = ") return 60;
    if (spelling == " && " || spelling == " || " || spelling == " & " || spelling == " | ")
      return 50;
    return 40;  // comparisons
  };
  for (uint16_t op : AllNumbers()) {
    const std::string_view name = op < image::kOpcodeCount ? kInstructionSet[op] : "";
    const std::string_view spelling = printed(name);
    const int index = image::OperatorIndex(op);
    if (spelling.empty()) {
      // No spelling means OperatorIndex must report -1; nothing else is checked for that opcode.
      EXPECT_EQ(index, -1) << op;
      continue;
    }
    // 1..30 keep their number, 62..65 follow at 31..34, every store is the assignment.
    const int expected = op <= 30 ? op : (op >= 62 ? op - 31 : image::kAssignmentOperator);
    EXPECT_EQ(index, expected) << name;
    EXPECT_EQ(image::OperatorSpelling(index), spelling) << name;
    EXPECT_EQ(image::OperatorPrecedence(index), precedence(spelling)) << name;
  }
  // 35 operators means indices 0..34, which is why 35 appears below as the first index out of
  // range.
  EXPECT_EQ(image::kOperatorCount, 35);
  EXPECT_EQ(image::OperatorPrecedence(image::Operator::Field), 10);
  EXPECT_EQ(image::OperatorPrecedence(image::Operator::Assign), 60);
  // Indices out of range on either side give an empty spelling and precedence 0.
  for (int index : {-1, 35, 1000}) {
    EXPECT_EQ(image::OperatorSpelling(index), "") << index;
    EXPECT_EQ(image::OperatorPrecedence(index), 0) << index;
  }
}

}  // namespace
