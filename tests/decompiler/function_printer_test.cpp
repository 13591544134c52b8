#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/decompiler/function_test_fixture.h"

namespace solvi::testing_fixture {
namespace {

class PrinterTest : public FunctionImageTest {
 protected:
  void Frame(int n, uint16_t firstSlot, int32_t count) {
    builder.functions.at(static_cast<size_t>(n)).firstLocalSlot = firstSlot;
    builder.functions.at(static_cast<size_t>(n)).localSlotCount = count;
  }
};

TEST_F(PrinterTest, ParametersAreSeparatedAndAVectorCoversThreeSlots) {
  const int g = Function("g", "a.qc", {3, 1});
  const uint16_t v = Var("v", ValueType::Vector);
  Var("w");
  Frame(g, v, 4);
  End();
  ASSERT_EQ(Decompile(), -1) << Console();
  EXPECT_EQ(Header(g), "Void function g(v : Vector; w : Real);\r\n");
  EXPECT_EQ(Body(g), "{\r\n}\r\n\r\n");
}

TEST_F(PrinterTest, LocalsAreDeclaredUnlessInitialisedOrTemporary) {
  const int g = Function("g", "a.qc", {1});
  const uint16_t a = Var("a");
  Var("b", ValueType::String);
  Temp();
  Var("c", ValueType::Real, image::FloatBits(2.0f));  // holds a value: not declared
  Var("d", ValueType::Vector);
  Frame(g, a, 7);
  End();
  ASSERT_EQ(Decompile(), -1) << Console();
  EXPECT_EQ(Header(g),
            "Void function g(a : Real);\r\n"
            "var\r\n"
            " b : String;\r\n"
            " d : Vector;\r\n");
  // Declared nodes are marked, so that the list of globals leaves them out.
  EXPECT_EQ(context.defIndex[a]->flags, kDeclaredMark);
  EXPECT_EQ(context.defIndex[a + 1]->flags, kDeclaredMark);
  EXPECT_EQ(context.defIndex[a + 3]->flags, 0);  // c, not declared
}

TEST_F(PrinterTest, VarLineWithOnlyTemporaries) {
  const int g = Function("g");
  const uint16_t first = Temp();
  Temp();
  Frame(g, first, 2);
  End();
  ASSERT_EQ(Decompile(), -1);
  EXPECT_EQ(Header(g), "Void function g();\r\nvar\r\n");
}

TEST_F(PrinterTest, NoParametersAndNoLocals) {
  const int g = Function("g");
  End();
  ASSERT_EQ(Decompile(), -1);
  EXPECT_EQ(Header(g), "Void function g();\r\n");
  EXPECT_EQ(Body(g), "{\r\n}\r\n\r\n");
}

TEST_F(PrinterTest, ExternalFunction) {
  const int e = Function("e", "a.qc", {1, 3, 1}, -5);
  ASSERT_EQ(Decompile(), -1);
  EXPECT_EQ(Header(e), "Void function e(arg; vect; arg);\r\n");
  EXPECT_EQ(Body(e), "external -5;\r\n\r\n");
}

TEST_F(PrinterTest, BodyIsIndentedFromTwoBlanks) {
  const int g = Function("g");
  const uint16_t x = Var("x");
  const uint16_t k = Constant(1);
  Begin(g);
  Emit(Opcode::JumpIfNot, x, 2);
  Emit(Opcode::StoreReal, k, x);
  Emit(Opcode::Return, x);
  End();
  ASSERT_EQ(Decompile(), -1);
  EXPECT_EQ(Body(g), "{\r\n  if (x) {\r\n    x = 1;\r\n    }\r\n  return x;\r\n}\r\n\r\n");
  EXPECT_EQ(Header(g), "Void function g();\r\n");  // g is never called: nothing fixes its type
}

TEST_F(PrinterTest, FrameAboveSlot32767StillSeparatesParameters) {
  const int g = Function("g", "a.qc", {1, 1});
  while (builder.globals.size() < 40000) Temp();
  const uint16_t a = Var("a");
  Var("b");
  Frame(g, a, 2);
  End();
  ASSERT_EQ(Decompile(), -1);
  EXPECT_EQ(Header(g), "Void function g(a : Real; b : Real);\r\n");
}

TEST_F(PrinterTest, FrameSlotsWithoutNodesOrOutsideTheSlotsArePassedOver) {
  const int g = Function("g", "a.qc", {1, 1, 1, 1, 1, 1, 1, 1});
  const uint16_t gap = Temp();  // a parameter slot without a definition
  Var("b");
  Frame(g, gap, 100000);  // runs past the last global slot
  builder.functions[static_cast<size_t>(g)].paramCount = 8;
  End();
  const int e = Function("e", "a.qc", {}, -7);
  builder.functions[static_cast<size_t>(e)].paramCount = 40;  // beyond the eight sizes
  builder.functions[static_cast<size_t>(e)].paramSizes.fill(3);
  ASSERT_EQ(Decompile(), -1);
  EXPECT_EQ(Header(g).substr(0, 25), "Void function g(b : Real;");
  EXPECT_EQ(Header(e), "Void function e(vect; vect; vect; vect; vect; vect; vect; vect);\r\n");
}

}  // namespace
}  // namespace solvi::testing_fixture
