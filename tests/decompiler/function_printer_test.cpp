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
  // g is never called: its first returned value, a Real, gives its type.
  EXPECT_EQ(Header(g), "Real function g();\r\n");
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

// The "var" sections of frames that share slots: a slot is declared by the first header
// that reaches it while undeclared, and a Vector covers its two component slots only in
// the header that declares it.
TEST_F(PrinterTest, SharedFramesDeclareEachSlotOnce) {
  const int g1 = Function("g1");
  const int g2 = Function("g2");
  const int g3 = Function("g3");
  const uint16_t v = Var("v", ValueType::Vector);
  Var("a");
  Frame(g1, v, 4);
  Frame(g2, v, 4);
  Frame(g3, static_cast<uint16_t>(v + 1), 3);
  End();
  ASSERT_EQ(Decompile(), -1) << Console();
  DeclarableSlots declarable(context);
  auto header = [&](int n) {
    context.outFile.clear();
    PrintHeader(context, n, declarable);
    return context.outFile;
  };
  EXPECT_EQ(header(g1), "Void function g1();\r\nvar\r\n v : Vector;\r\n a : Real;\r\n");
  // v and a are declared: v's slot moves on by one, to the components it no longer covers.
  EXPECT_EQ(header(g2), "Void function g2();\r\nvar\r\n v_y : Real;\r\n v_z : Real;\r\n");
  EXPECT_EQ(header(g3), "Void function g3();\r\nvar\r\n");
}

// Many headers whose frames claim every global slot: each header visits only the slots it
// declares, so the run stays linear in the slots and the functions.
TEST_F(PrinterTest, ManyHugeFramesStayFast) {
  const int functions = 3000;
  std::vector<int> numbers;
  for (int i = 0; i < functions; ++i) numbers.push_back(Function("f" + std::to_string(i)));
  const uint16_t first = Var("l0");
  Var("l1");
  while (builder.globals.size() < 65000) Temp();
  for (int n : numbers) Frame(n, first, 65000);
  End();
  ASSERT_EQ(Decompile(), -1);
  DeclarableSlots declarable(context);
  std::string all;
  for (int n : numbers) {
    context.outFile.clear();
    PrintHeader(context, n, declarable);
    all += context.outFile;
  }
  std::string expected = "Void function f0();\r\nvar\r\n l0 : Real;\r\n l1 : Real;\r\n";
  for (int i = 1; i < functions; ++i)
    expected += "Void function f" + std::to_string(i) + "();\r\nvar\r\n";
  EXPECT_EQ(all, expected);
}

// The next declarable slot, asked from any place and in any order, while slots are
// declared between the questions: declared slots are passed over, a stretch of them once.
TEST_F(PrinterTest, NextDeclarableSlotInAnyOrder) {
  const int g = Function("g");
  const uint16_t a = Var("a");
  Var("b");
  Var("c");
  Var("d");
  Frame(g, a, 4);
  End();
  ASSERT_EQ(Decompile(), -1) << Console();
  DeclarableSlots declarable(context, a, a + 4);
  auto declare = [&](int slot) {
    NodeAs<DefNode>(context.defIndex.at(slot))->flags = kDeclaredMark;
  };
  EXPECT_EQ(declarable.NextFrom(a + 2), a + 2);
  declare(a + 1);
  declare(a + 2);
  EXPECT_EQ(declarable.NextFrom(a + 1), a + 3);  // b and c passed over
  EXPECT_EQ(declarable.NextFrom(a), a);
  declare(a);
  EXPECT_EQ(declarable.NextFrom(a), a + 3);  // a, then the stretch of b and c
  EXPECT_EQ(declarable.NextFrom(a + 3), a + 3);
  declare(a + 3);
  EXPECT_EQ(declarable.NextFrom(a), -1);
  EXPECT_EQ(declarable.NextFrom(-5), -1);
  EXPECT_EQ(declarable.NextFrom(a + 100), -1);
}

}  // namespace
}  // namespace solvi::testing_fixture
