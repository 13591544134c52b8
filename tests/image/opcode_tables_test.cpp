#include "image/opcode_tables.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(image::OpCode(Opcode::FieldAddress), 30);
  EXPECT_EQ(image::OpCode(Opcode::Return), 43);
  EXPECT_EQ(image::OpCode(image::CallOpcode(8)), 59);
  EXPECT_EQ(image::OpCode(Opcode::BitOr), 65);
  EXPECT_STREQ(image::OpcodeName(60), "Sharp");
  EXPECT_STREQ(image::OpcodeName(66), "?");
}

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
  EXPECT_EQ(image::ResultType(38), ValueType::Vector);
  EXPECT_EQ(image::ResultType(42), ValueType::PFunc);
  EXPECT_EQ(image::ResultType(2), ValueType::Real);  // Vector * Vector
}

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

TEST(TypingTables, NoTableAnswersOutsideItsRange) {
  EXPECT_EQ(image::ResultType(43), ValueType::Void);
  EXPECT_EQ(image::LeftType(31), ValueType::Void);
  EXPECT_EQ(image::NotOperandType(43), ValueType::Void);
  EXPECT_EQ(image::NotOperandType(49), ValueType::Void);
}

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
    EXPECT_EQ(image::OperatorIndex(c.op), c.index) << c.op;
    EXPECT_EQ(image::OperatorSpelling(c.index), c.spelling) << c.op;
    EXPECT_EQ(image::OperatorPrecedence(c.index), c.precedence) << c.op;
  }
  for (int op : {0, 43, 44, 49, 50, 51, 60, 61, 66}) EXPECT_EQ(image::OperatorIndex(op), -1) << op;
}

}  // namespace
