#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/decompiler/function_test_fixture.h"

namespace solvi::testing_fixture {
namespace {

using Lines = std::vector<std::string>;

// The worked examples: x, y Real variables, v a Vector variable, t1 a temporary, k the
// constant 1, f a function taking one single-slot argument; g holds the statements.
class WorkedExample : public FunctionImage {
 public:
  WorkedExample() {
    x = Var("x");
    y = Var("y");
    v = Var("v", ValueType::Vector);
    t1 = Temp();
    k = Constant(1);
    f = Function("f", "a.qc", {1}, -1);
    g = Function("g");
  }
  uint16_t x, y, v, t1, k;
  int f, g;
};

class WorkedExampleTest : public ::testing::Test, public WorkedExample {};

struct Example {
  const char* name;
  std::function<void(WorkedExample&)> emit;
  Lines lines;
};

TEST_F(WorkedExampleTest, EachExampleGivesItsLines) {
  const std::vector<Example> examples = {
      {"temporary stored into x",
       [](WorkedExample& t) {
         t.Emit(Opcode::AddReal, t.x, t.y, t.t1);
         t.Emit(Opcode::StoreReal, t.t1, t.x);
       },
       {"  x = x + y;"}},
      {"computation straight into x",
       [](WorkedExample& t) { t.Emit(Opcode::AddReal, t.x, t.y, t.x); },
       {"  x = x + y;"}},
      {"vector to a one-slot parameter",
       [](WorkedExample& t) {
         t.Emit(Opcode::StoreVector, t.v, 4);
         t.Emit(Opcode::Call1, t.F(t.f));
       },
       {"  f(v_x);"}},
      {"call result stored",
       [](WorkedExample& t) {
         t.Emit(Opcode::StoreVector, t.x, 4);
         t.Emit(Opcode::Call1, t.F(t.f));
         t.Emit(Opcode::StoreReal, 1, t.y);
       },
       {"  y = f(x);"}},
      {"while",
       [](WorkedExample& t) {
         t.Emit(Opcode::Less, t.x, t.y, t.t1);
         t.Emit(Opcode::JumpIfNot, t.t1, 3);
         t.Emit(Opcode::StoreReal, t.k, t.x);
         t.Emit(Opcode::Jump, Back(3));
       },
       {"  while (x < y) {", "    x = 1;", "    }"}},
      {"if else",
       [](WorkedExample& t) {
         t.Emit(Opcode::JumpIfNot, t.x, 3);
         t.Emit(Opcode::StoreReal, t.k, t.y);
         t.Emit(Opcode::Jump, 2);
         t.Emit(Opcode::StoreReal, t.k, t.x);
       },
       {"  if (x) {", "    y = 1;", "    }", "  else {", "    x = 1;", "    }"}},
      {"do",
       [](WorkedExample& t) {
         t.Emit(Opcode::StoreReal, t.k, t.x);
         t.Emit(Opcode::JumpIf, t.y, Back(1));
       },
       {"  do {", "    x = 1;", "    } while (y);"}},
  };
  for (const Example& example : examples) {
    WorkedExample test;
    test.Begin(test.g);
    example.emit(test);
    test.End();
    ASSERT_EQ(test.Decompile(), -1) << example.name << "\n" << test.Console();
    EXPECT_EQ(test.BodyLines(test.g), example.lines) << example.name;
  }
}

// The statements of a while condition that stand on their own are printed before the
// while line and again at the end of the loop body, so they run before every test; a do
// loop that starts at the condition still opens before them.
TEST_F(WorkedExampleTest, WhileConditionStatementsAreRepeatedAtTheEndOfTheBody) {
  Begin(g);
  Emit(Opcode::StoreReal, y, x);     // 0: x = y
  Emit(Opcode::AddReal, x, k, y);    // 1: y = x + 1
  Emit(Opcode::Less, y, k, t1);      // 2
  Emit(Opcode::JumpIfNot, t1, 3);    // 3
  Emit(Opcode::StoreReal, k, x);     // 4: x = 1
  Emit(Opcode::Jump, Back(5));       // 5: back to 0
  Emit(Opcode::JumpIf, x, Back(6));  // 6: do { ... } while (x), from 0
  End();
  ASSERT_EQ(Decompile(), -1) << Console();
  EXPECT_EQ(BodyLines(g),
            (Lines{"  do {", "    x = y;", "    y = x + 1;", "    while (y < 1) {", "      x = 1;",
                   "      x = y;", "      y = x + 1;", "      }", "    } while (x);"}));
}

TEST_F(WorkedExampleTest, VectorComponentNameIsAddedToTheStringBlock) {
  Begin(g);
  Emit(Opcode::StoreVector, v, 4);
  Emit(Opcode::Call1, F(f));
  End();
  ASSERT_EQ(Decompile(), -1);
  const std::string& strings = context.stringBlock;
  ASSERT_GE(strings.size(), 4u);
  EXPECT_EQ(strings.substr(strings.size() - 4), std::string("v_x\0", 4));
  // The vector itself keeps its node.
  EXPECT_TRUE(context.defIndex[v]->HasType(ValueType::Vector));
}

TEST_F(WorkedExampleTest, ReturnOfAVectorReadsItsFirstComponent) {
  Begin(g);
  Emit(Opcode::Return, v);
  Emit(Opcode::Return);
  End();
  ASSERT_EQ(Decompile(), -1);
  EXPECT_EQ(BodyLines(g), (Lines{"  return v_x;", "  exit;"}));
}

// An anonymous vector constant has no component names: read as a Real it is its first
// component, printed as a value that compiles again. A Return hands back three slots, so a
// returned vector constant is printed whole.
TEST_F(WorkedExampleTest, VectorConstantReadAsRealPrintsItsFirstComponent) {
  uint16_t c = builder.AddRealSlot(4.5f);
  builder.AddRealSlot(2);
  builder.AddRealSlot(3);
  builder.Define(c, ValueType::Vector, "IMMEDIATE");
  Begin(g);
  Emit(Opcode::StoreReal, c, x);
  Emit(Opcode::Return, c);
  End();
  const size_t stringsBefore = builder.strings.size();
  ASSERT_EQ(Decompile(), -1);
  EXPECT_EQ(BodyLines(g), (Lines{"  x = 4.5;", "  return [4.5 2 3];"}));
  EXPECT_EQ(context.stringBlock.size(), stringsBefore) << "no IMMEDIATE_x name is made";
  EXPECT_EQ(ResultType(g), image::TypeCode(ValueType::Vector));
}

TEST_F(WorkedExampleTest, UnusedCallStaysAStatementAndUsedOneBecomesAnOperand) {
  Begin(g);
  Emit(Opcode::StoreVector, x, 4);
  Emit(Opcode::Call1, F(f));
  Emit(Opcode::StoreVector, y, 4);
  Emit(Opcode::Call1, F(f));
  Emit(Opcode::AddReal, 1, k, t1);
  Emit(Opcode::StoreReal, t1, x);
  End();
  ASSERT_EQ(Decompile(), -1);
  EXPECT_EQ(BodyLines(g), (Lines{"  f(x);", "  x = f(y) + 1;"}));
  // Removed nodes and made statements: the body list holds exactly the two statements.
  EXPECT_EQ(context.bodyList.at(static_cast<size_t>(g)).size(), 2u);
}

TEST_F(WorkedExampleTest, ChainedAssignmentAndNegation) {
  const uint16_t t2 = Temp();
  Begin(g);
  Emit(Opcode::AddReal, x, k, t1);
  Emit(Opcode::StoreReal, t1, y);
  Emit(Opcode::StoreReal, t1, x);
  Emit(Opcode::NotReal, y, 0, t2);
  Emit(Opcode::And, t2, x, y);
  End();
  ASSERT_EQ(Decompile(), -1);
  EXPECT_EQ(BodyLines(g), (Lines{"  x = y = x + 1;", "  y = !y && x;"}));
}

TEST_F(WorkedExampleTest, SharpStatement) {
  const uint16_t number = Constant(2.5f);
  Begin(g);
  Emit(Opcode::Sharp, number, F(f));
  End();
  ASSERT_EQ(Decompile(), -1);
  EXPECT_EQ(BodyLines(g), (Lines{"  #2.5 f;"}));
}

TEST_F(WorkedExampleTest, StatementsThatFitNoPatternAreSkipped) {
  Begin(g);
  Emit(static_cast<Opcode>(70), x, y, t1);  // no such opcode
  Emit(Opcode::Jump, 5);                    // neither the end of an if part nor a loop back
  Emit(Opcode::Jump, Back(1));              // a loop back outside any block
  Emit(Opcode::JumpIf, x, 1);               // a do loop that would jump forward
  Emit(Opcode::JumpIfNot, x, 0);            // a block that would end at its own opening
  Emit(Opcode::StoreReal, k, x);
  End();
  ASSERT_EQ(Decompile(), -1) << Console();
  EXPECT_EQ(BodyLines(g), (Lines{"  x = 1;"}));
}

// Return types: a call's result used as a type fixes the callee's return type.
class ReturnTypes : public FunctionImage {
 public:
  ReturnTypes() {
    k = Constant(1);
    t = Temp();
    t2 = Temp();
    f = Function("f", "a.qc", {}, -1);
    h = Function("h", "a.qc", {1}, -2);
    g = Function("g");
  }
  uint16_t k, t, t2;
  int f, h, g;
};

class ReturnTypeTest : public ::testing::Test, public ReturnTypes {};

TEST_F(ReturnTypeTest, StoreIntoAVariableFixesItsTypeWhereTheStoreIsTyped) {
  struct Case {
    ValueType variable;
    Opcode store;
    ValueType deduced;
  };
  const std::vector<Case> cases = {
      {ValueType::Real, Opcode::StoreReal, ValueType::Real},
      {ValueType::String, Opcode::StoreString, ValueType::String},
      {ValueType::Object, Opcode::StoreObject, ValueType::Object},
      {ValueType::Vector, Opcode::StoreVector, ValueType::Void},
      {ValueType::PObjData, Opcode::StorePObjData, ValueType::Void},
      {ValueType::PFunc, Opcode::StorePFunc, ValueType::Void},
  };
  for (const Case& c : cases) {
    ReturnTypes test;
    const uint16_t x = test.Var("x", c.variable);
    test.Begin(test.g);
    test.Emit(Opcode::Call0, test.F(test.f));
    test.Emit(c.store, 1, x);
    test.End();
    ASSERT_EQ(test.Decompile(), -1) << test.Console();
    EXPECT_EQ(test.ResultType(test.f), image::TypeCode(c.deduced))
        << image::TypeName(image::TypeCode(c.variable));
    EXPECT_EQ(test.BodyLines(test.g), (Lines{"  x = f();"}));
    EXPECT_EQ(test.Header(test.f),
              std::string(image::TypeName(image::TypeCode(c.deduced))) + " function f();\r\n");
  }
}

TEST_F(ReturnTypeTest, UsesInExpressionsConditionsAndReturnsDeduceReal) {
  const std::vector<std::pair<const char*, std::function<void(ReturnTypes&)>>> uses = {
      {"f() + 1", [](ReturnTypes& t) { t.Emit(Opcode::AddReal, 1, t.k, t.t); }},
      {"if (f())", [](ReturnTypes& t) { t.Emit(Opcode::JumpIfNot, 1, 1); }},
      {"return f()", [](ReturnTypes& t) { t.Emit(Opcode::Return, 1); }},
  };
  for (const auto& [name, use] : uses) {
    ReturnTypes test;
    test.Begin(test.g);
    test.Emit(Opcode::Call0, test.F(test.f));
    use(test);
    test.End();
    ASSERT_EQ(test.Decompile(), -1) << name << "\n" << test.Console();
    EXPECT_EQ(test.ResultType(test.f), image::TypeCode(ValueType::Real)) << name;
  }
}

TEST_F(ReturnTypeTest, ResultOnlyPassedOnDeducesNothing) {
  Begin(g);
  Emit(Opcode::Call0, F(f));
  Emit(Opcode::StoreVector, 1, 4);  // passed on as an argument
  Emit(Opcode::Call1, F(h));
  End();
  ASSERT_EQ(Decompile(), -1) << Console();
  EXPECT_EQ(ResultType(f), 0);
  EXPECT_EQ(ResultType(h), 0);
  EXPECT_EQ(BodyLines(g), (Lines{"  h(f());"}));
  EXPECT_EQ(Header(f), "Void function f();\r\n");
}

// The save of a waiting result into a temporary while another call runs: the read of the
// temporary fixes the type as a read of the return slot does (f() + h()).
TEST_F(ReturnTypeTest, ResultReadThroughTheTemporaryItWasSavedInto) {
  Begin(g);
  Emit(Opcode::Call0, F(f));
  Emit(Opcode::StoreReal, 1, t);  // copied into a fresh temporary
  Emit(Opcode::Call0, F(h));
  Emit(Opcode::AddReal, t, 1, t2);
  End();
  ASSERT_EQ(Decompile(), -1) << Console();
  EXPECT_EQ(ResultType(f), image::TypeCode(ValueType::Real));
  EXPECT_EQ(ResultType(h), image::TypeCode(ValueType::Real));
  EXPECT_EQ(BodyLines(g), (Lines{"  f() + h();"}));
}

// A read that takes any type (a condition, a logical operand, a return, "!" on a Real) only
// notes the use: a typed read, before it or after it, keeps its type.
TEST_F(ReturnTypeTest, ReadsOfAnyTypeDoNotOverrideATypedRead) {
  for (bool typedFirst : {true, false}) {
    ReturnTypes test;
    const uint16_t o = test.Var("o", ValueType::Object);
    const uint16_t x = test.Var("x");
    test.Begin(test.g);
    auto typed = [&] {
      test.Emit(Opcode::Call0, test.F(test.f));
      test.Emit(Opcode::StoreObject, 1, o);
    };
    if (typedFirst) typed();
    test.Emit(Opcode::Call0, test.F(test.f));
    test.Emit(Opcode::And, 1, x, test.t);
    test.Emit(Opcode::JumpIfNot, test.t, 1);
    test.Emit(Opcode::Call0, test.F(test.f));
    test.Emit(Opcode::NotReal, 1, 0, test.t2);
    test.Emit(Opcode::StoreReal, test.t2, x);
    if (!typedFirst) typed();
    test.End();
    ASSERT_EQ(test.Decompile(), -1) << test.Console();
    EXPECT_EQ(test.ResultType(test.f), image::TypeCode(ValueType::Object)) << typedFirst;
  }
}

// The object of a field access, read or assigned, is an Object.
TEST_F(ReturnTypeTest, FieldAccessReadsItsObjectAsObject) {
  const uint16_t field = Var("m", ValueType::PObjData);
  const uint16_t x = Var("x");
  Begin(g);
  Emit(Opcode::Call0, F(f));
  Emit(Opcode::LoadReal, 1, field, x);
  Emit(Opcode::Call0, F(h));
  Emit(Opcode::FieldAddress, 1, field, t);
  Emit(Opcode::StoreFieldReal, k, t);
  End();
  ASSERT_EQ(Decompile(), -1) << Console();
  EXPECT_EQ(ResultType(f), image::TypeCode(ValueType::Object));
  EXPECT_EQ(ResultType(h), image::TypeCode(ValueType::Object));
  EXPECT_EQ(BodyLines(g), (Lines{"  x = f().m;", "  h().m = 1;"}));
}

// With no typed read, a function takes the type of its first return value that has one (the
// value's own type: a Vector name gives Vector); else Real when its result was used; else
// it stays Void.
TEST_F(FunctionImageTest, ReturnTypeFromTheFirstTypedReturnValue) {
  const uint16_t v = Var("v", ValueType::Vector);
  const uint16_t s = Var("s", ValueType::String);
  const uint16_t t = Temp();
  const uint16_t t2 = Temp();
  const int unknown = Function("unknown", "a.qc", {}, -1);
  const int vectorOne = Function("vectorOne");
  Emit(Opcode::Call0, F(unknown));
  Emit(Opcode::Return, 1);  // a call of a function of no type yet: no clue
  Emit(Opcode::Return, v);
  Emit(Opcode::Return, s);
  End();
  const int stringOne = Function("stringOne");
  Emit(Opcode::Return, s);
  End();
  const int unused = Function("unused");
  Emit(Opcode::Return, 0);
  End();
  const int used = Function("used");
  Emit(Opcode::Call0, F(unused));
  Emit(Opcode::Call0, F(used));
  Emit(Opcode::StoreReal, 1, t);  // saved while the next call runs
  Emit(Opcode::Call0, F(unknown));
  Emit(Opcode::Or, t, 1, t2);  // reads of any type
  End();
  ASSERT_EQ(Decompile(), -1) << Console();
  EXPECT_EQ(ResultType(vectorOne), image::TypeCode(ValueType::Vector));
  EXPECT_EQ(ResultType(stringOne), image::TypeCode(ValueType::String));
  EXPECT_EQ(ResultType(unused), image::TypeCode(ValueType::Void));
  EXPECT_EQ(ResultType(used), image::TypeCode(ValueType::Real));
  EXPECT_EQ(ResultType(unknown), image::TypeCode(ValueType::Real));  // read by the return
}

// Two functions that start at the same code each get that body: the nodes that the first
// left in temporaries are forgotten before the second.
TEST_F(FunctionImageTest, SharedCodeDecompilesForEachFunction) {
  const uint16_t x = Var("x");
  const uint16_t t = Temp();
  const int g = Function("g");
  Emit(Opcode::AddReal, x, x, t);
  Emit(Opcode::StoreReal, t, x);
  End();
  const int twin =
      Function("twin", "a.qc", {}, builder.functions[static_cast<size_t>(g)].firstStatement);
  const int inside =
      Function("inside", "a.qc", {1}, builder.functions[static_cast<size_t>(g)].firstStatement + 1);
  ASSERT_EQ(Decompile(), -1) << Console();
  EXPECT_EQ(BodyLines(g), (Lines{"  x = x + x;"}));
  EXPECT_EQ(BodyLines(twin), (Lines{"  x = x + x;"}));
  // A number inside another function's code is an external function's.
  EXPECT_EQ(Header(inside), "Void function inside(arg);\r\n");
  EXPECT_EQ(Body(inside),
            "external " +
                std::to_string(builder.functions[static_cast<size_t>(g)].firstStatement + 1) +
                ";\r\n\r\n");
}

TEST_F(ReturnTypeTest, LastUseInTheRunWins) {
  const uint16_t s = Var("s", ValueType::String);
  const uint16_t x = Var("x");
  Begin(g);
  Emit(Opcode::Call0, F(f));
  Emit(Opcode::StoreReal, 1, x);
  Emit(Opcode::Call0, F(f));
  Emit(Opcode::StoreString, 1, s);
  End();
  ASSERT_EQ(Decompile(), -1);
  EXPECT_EQ(ResultType(f), image::TypeCode(ValueType::String));
}

TEST_F(ReturnTypeTest, CallOfAKnownFunctionTakesItsReturnTypeAtThatMoment) {
  const uint16_t x = Var("x");
  Begin(g);
  Emit(Opcode::Call0, F(f));
  Emit(Opcode::StoreReal, 1, x);
  End();
  ASSERT_EQ(Decompile(), -1);
  // The call was made before the store fixed f's type.
  const auto* call = dynamic_cast<const BinaryNode*>(context.bodyList[static_cast<size_t>(g)][0]);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->right->type, image::TypeCode(ValueType::Void));
}

TEST_F(ReturnTypeTest, CallThroughAVariableDeducesNothingAndTakesArgumentsUntyped) {
  const uint16_t p = Var("p", ValueType::PFunc);
  const uint16_t v = Var("v", ValueType::Vector);
  const uint16_t x = Var("x");
  Begin(g);
  Emit(Opcode::StoreVector, v, 4);
  Emit(Opcode::Call1, p);
  Emit(Opcode::StoreReal, 1, x);
  End();
  ASSERT_EQ(Decompile(), -1) << Console();
  EXPECT_EQ(BodyLines(g), (Lines{"  x = p(v);"}));
}

TEST_F(ReturnTypeTest, EightArgumentsInOrderWithVectorParameters) {
  std::vector<uint16_t> values;
  for (int i = 1; i <= 8; ++i)
    values.push_back(Var("a" + std::to_string(i), i == 3 ? ValueType::Vector : ValueType::Real));
  const uint16_t w = Var("w", ValueType::Vector);
  const int eight = Function("eight", "a.qc", {1, 1, 3, 1, 1, 1, 1, 3}, -3);
  Begin(g);
  for (int i = 1; i <= 7; ++i)
    Emit(Opcode::StoreVector, values[static_cast<size_t>(i - 1)], image::ArgumentSlot(i));
  Emit(Opcode::StoreVector, w, image::ArgumentSlot(8));
  Emit(Opcode::Call8, F(eight));
  End();
  ASSERT_EQ(Decompile(), -1) << Console();
  EXPECT_EQ(BodyLines(g), (Lines{"  eight(a1, a2, a3, a4, a5, a6, a7, w);"}));
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(context.defIndex[image::ArgumentSlot(i)], nullptr);
}

// Blocks: nesting, blocks ending together, do loops and their place.
class BlockTest : public FunctionImageTest {
 protected:
  BlockTest() {
    x = Var("x");
    y = Var("y");
    k = Constant(1);
    t = Temp();
    g = Function("g");
    Begin(g);
  }
  Lines Run() {
    End();
    EXPECT_EQ(Decompile(), -1) << Console();
    return BodyLines(g);
  }
  uint16_t x, y, k, t;
  int g;
};

TEST_F(BlockTest, BlocksEndingAtTheSameStatementCloseInnermostFirst) {
  Emit(Opcode::JumpIfNot, x, 3);  // 0: if (x), ends at 3
  Emit(Opcode::JumpIfNot, y, 2);  // 1: if (y), ends at 3
  Emit(Opcode::StoreReal, k, x);  // 2
  Emit(Opcode::StoreReal, k, y);  // 3
  EXPECT_EQ(Run(),
            (Lines{"  if (x) {", "    if (y) {", "      x = 1;", "      }", "    }", "  y = 1;"}));
}

TEST_F(BlockTest, IfInsideWhileAndEmptyElse) {
  Emit(Opcode::Less, x, y, t);    // 0
  Emit(Opcode::JumpIfNot, t, 5);  // 1: while, ends at 6
  Emit(Opcode::JumpIfNot, x, 3);  // 2: if, ends at 5 (after its Jump)
  Emit(Opcode::StoreReal, k, y);  // 3
  Emit(Opcode::Jump, 1);          // 4: empty else part
  Emit(Opcode::Jump, Back(5));    // 5: loop back to 0
  EXPECT_EQ(Run(), (Lines{"  while (x < y) {", "    if (x) {", "      y = 1;", "      }",
                          "    else {", "      }", "    }"}));
}

TEST_F(BlockTest, DoLoopWithAnEmptyBodyStandsBeforeItsClosingLine) {
  Emit(Opcode::StoreReal, k, y);     // 0
  Emit(Opcode::JumpIf, x, 0);        // 1: do { } while (x)
  Emit(Opcode::Less, x, y, t);       // 2
  Emit(Opcode::JumpIf, t, Back(1));  // 3: do { } while (x < y)
  EXPECT_EQ(Run(),
            (Lines{"  y = 1;", "  do {", "    } while (x);", "  do {", "    } while (x < y);"}));
}

TEST_F(BlockTest, DoLoopStartingAfterABlockOpensAfterItsClosingLine) {
  Emit(Opcode::JumpIfNot, x, 2);     // 0: if (x), ends at 2
  Emit(Opcode::StoreReal, k, y);     // 1
  Emit(Opcode::StoreReal, k, x);     // 2: first statement of the do loop
  Emit(Opcode::JumpIf, y, Back(1));  // 3
  EXPECT_EQ(Run(), (Lines{"  if (x) {", "    y = 1;", "    }", "  do {", "    x = 1;",
                          "    } while (y);"}));
}

TEST_F(BlockTest, DoLoopStartingAfterTwoBlocksAndWithAComputedCondition) {
  Emit(Opcode::JumpIfNot, x, 3);     // 0: if (x), ends at 3
  Emit(Opcode::JumpIfNot, y, 2);     // 1: if (y), ends at 3
  Emit(Opcode::StoreReal, k, y);     // 2
  Emit(Opcode::StoreReal, k, x);     // 3: first statement of the do loop
  Emit(Opcode::Less, x, y, t);       // 4
  Emit(Opcode::JumpIf, t, Back(2));  // 5
  EXPECT_EQ(Run(), (Lines{"  if (x) {", "    if (y) {", "      y = 1;", "      }", "    }",
                          "  do {", "    x = 1;", "    } while (x < y);"}));
}

TEST_F(BlockTest, NestedDoLoopsStartingTogetherAndDoInsideWhile) {
  Emit(Opcode::JumpIfNot, x, 5);     // 0: while (x), ends at 5
  Emit(Opcode::StoreReal, k, y);     // 1
  Emit(Opcode::JumpIf, x, Back(1));  // 2: inner do from 1
  Emit(Opcode::JumpIf, y, Back(2));  // 3: outer do from 1
  Emit(Opcode::Jump, Back(4));       // 4: loop back
  EXPECT_EQ(Run(), (Lines{"  while (x) {", "    do {", "      do {", "        y = 1;",
                          "        } while (x);", "      } while (y);", "    }"}));
}

TEST_F(BlockTest, DoLoopReachingBeforeTheOpenBlockIsSkipped) {
  Emit(Opcode::StoreReal, k, y);     // 0
  Emit(Opcode::JumpIfNot, x, 3);     // 1: if (x), ends at 4
  Emit(Opcode::StoreReal, k, x);     // 2
  Emit(Opcode::JumpIf, y, Back(3));  // 3: target 0, before the if: no pattern
  EXPECT_EQ(Run(), (Lines{"  y = 1;", "  if (x) {", "    x = 1;", "    }"}));
}

TEST_F(BlockTest, DeepNestingHasNoLimit) {
  const int depth = 200;
  for (int i = 0; i < depth; ++i)
    Emit(Opcode::JumpIfNot, x, static_cast<uint16_t>(2 * depth - 2 * i));
  Emit(Opcode::StoreReal, k, y);
  for (int i = 0; i < depth; ++i) Emit(Opcode::StoreReal, k, x);
  // Block i opens at statement i and ends at 2 * depth - i: the innermost closes after
  // y = 1, each outer one after one more x = 1.
  Lines lines = Run();
  ASSERT_EQ(lines.size(), static_cast<size_t>(3 * depth + 1));
  EXPECT_EQ(lines[0], "  if (x) {");
  EXPECT_EQ(lines[static_cast<size_t>(depth)],
            std::string(static_cast<size_t>(2 * depth + 2), ' ') + "y = 1;");
  EXPECT_EQ(lines.back(), "  x = 1;");
}

TEST_F(BlockTest, LongFunctionsAndManyDoLoopsStayFast) {
  // More statements than a 16-bit position holds; every other pair is a do loop.
  const int loops = 30000;
  for (int i = 0; i < loops; ++i) {
    Emit(Opcode::AddReal, x, k, x);
    Emit(Opcode::JumpIf, y, Back(1));
  }
  Lines lines = Run();
  ASSERT_EQ(lines.size(), static_cast<size_t>(3 * loops));
  EXPECT_EQ(lines[0], "  do {");
  EXPECT_EQ(lines[1], "    x = x + 1;");
  EXPECT_EQ(lines[3 * loops - 1], "    } while (y);");
}

TEST_F(BlockTest, LargeConditionsMakeNoQuadraticWork) {
  // A do loop with an empty body whose condition is a long chain: every statement of the
  // condition becomes an operand.
  const int length = 30000;  // a jump back spans at most 32768 statements
  uint16_t previous = x;
  for (int i = 0; i < length; ++i) {
    const uint16_t next = Temp();
    Emit(Opcode::NotReal, previous, 0, next);
    previous = next;
  }
  Emit(Opcode::JumpIf, previous, Back(length));
  End();
  ASSERT_EQ(Decompile(), -1);
  const auto& body = context.bodyList[static_cast<size_t>(g)];
  ASSERT_EQ(body.size(), 2u);
  const auto* open = dynamic_cast<const OpenNode*>(body[0]);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->condition, nullptr);
  const auto* close = dynamic_cast<const CloseNode*>(body[1]);
  ASSERT_NE(close, nullptr);
  EXPECT_NE(close->condition, nullptr);
}

// Progress and memory report.
TEST_F(FunctionImageTest, ProgressLineIsRewrittenEveryTenFunctions) {
  for (int i = 1; i < 25; ++i) {
    Function("f" + std::to_string(i));
    End();
  }
  heapReading = 1000;
  files.AddFile("progs.dat", builder.Build());
  LoadImageFile(context, "progs.dat");
  context.heapBytesInUse = [this] {
    size_t reading = heapReading;
    heapReading += 5000;  // the second reading is 5000 bytes more
    return reading;
  };
  DecompileAll(context);
  EXPECT_EQ(Console(),
            "Décompilation...\n"
            "\r    0/24 procédures décompilées"
            "\r   10/24 procédures décompilées"
            "\r   20/24 procédures décompilées"
            "\r   24/24 procédures décompilées\n"
            "Mémoire occupée : 4 ko\n");
  EXPECT_EQ(context.bodyList.size(), 25u);
}

TEST_F(FunctionImageTest, MemoryReportIsNeverNegative) {
  files.AddFile("progs.dat", builder.Build());
  LoadImageFile(context, "progs.dat");
  size_t readings = 0;
  context.heapBytesInUse = [&readings] { return readings++ == 0 ? size_t{100000} : size_t{10}; };
  DecompileAll(context);
  EXPECT_EQ(Console(),
            "Décompilation...\n\r    0/0 procédures décompilées\nMémoire occupée : 0 ko\n");
}

// Malformed images stop with a message and exit code 1, never a crash.
TEST_F(FunctionImageTest, MalformedStatementsStopCleanly) {
  struct Case {
    const char* name;
    std::function<void(FunctionImage&, uint16_t x, int g)> emit;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"operand beyond the global slots",
       [](FunctionImage& t, uint16_t, int) { t.Emit(Opcode::AddReal, 60000, 1, 2); },
       "hors des variables globales"},
      {"result beyond the global slots",
       [](FunctionImage& t, uint16_t x, int) { t.Emit(Opcode::AddReal, x, x, 60000); },
       "hors des variables globales"},
      {"store beyond the global slots",
       [](FunctionImage& t, uint16_t x, int) { t.Emit(Opcode::StoreReal, x, 60000); },
       "hors des variables globales"},
      {"uninitialised slot",
       [](FunctionImage& t, uint16_t x, int) {
         uint16_t temp = t.Temp();
         t.Emit(Opcode::AddReal, x, temp, x);
       },
       "\nErreur : lecture à un emplacement non initialisé.\n"},
      {"call of a function number out of range",
       [](FunctionImage& t, uint16_t, int) {
         uint16_t bad = t.builder.AddSlot(99);
         t.builder.Define(bad, ValueType::PFunc, "bad");
         t.Emit(Opcode::Call0, bad);
       },
       "numéro de fonction 99 hors limites"},
      {"# of a function number out of range",
       [](FunctionImage& t, uint16_t x, int) {
         uint16_t bad = t.builder.AddSlot(static_cast<uint32_t>(-4));
         t.Emit(Opcode::Sharp, x, bad);
       },
       "numéro de fonction -4 hors limites"},
      {"if jumping past the end of the function",
       [](FunctionImage& t, uint16_t x, int) { t.Emit(Opcode::JumpIfNot, x, 5); },
       "saut hors de la fonction"},
      {"else jumping past the end of the function",
       [](FunctionImage& t, uint16_t x, int) {
         t.Emit(Opcode::JumpIfNot, x, 2);
         t.Emit(Opcode::Jump, 9);
       },
       "saut hors de la fonction"},
      {"do loop jumping before the function",
       [](FunctionImage& t, uint16_t x, int) { t.Emit(Opcode::JumpIf, x, Back(1000)); },
       "saut hors de la fonction"},
      {"computed value read twice (each read would double the text)",
       [](FunctionImage& t, uint16_t x, int) {
         uint16_t t1 = t.Temp();
         uint16_t t2 = t.Temp();
         t.Emit(Opcode::AddReal, x, x, t1);
         t.Emit(Opcode::AddReal, t1, t1, t2);
         t.Emit(Opcode::StoreReal, t2, x);
       },
       "valeur calculée lue deux fois"},
      {"while loop jumping before the function",
       [](FunctionImage& t, uint16_t x, int) {
         t.Emit(Opcode::JumpIfNot, x, 2);
         t.Emit(Opcode::Jump, Back(1000));
       },
       "saut hors de la fonction"},
  };
  for (const Case& c : cases) {
    FunctionImage test;
    const uint16_t x = test.Var("x");
    const int g = test.Function("g");
    c.emit(test, x, g);
    test.End();
    EXPECT_EQ(test.Decompile(), 1) << c.name;
    EXPECT_NE(test.Console().find(c.message), std::string::npos) << c.name << "\n"
                                                                 << test.Console();
  }
}

TEST_F(FunctionImageTest, MissingEndFunctionStopsCleanly) {
  const uint16_t x = Var("x");
  Function("g");
  Emit(Opcode::AddReal, x, x, x);  // the last statement of block 1
  EXPECT_EQ(Decompile(), 1);
  EXPECT_NE(Console().find("n'a pas de fin"), std::string::npos) << Console();
}

// A function whose first statement lies past block 1 has no code to decompile: it is
// printed as an external function of that number (an EXTERNAL number of 0 or more).
TEST_F(FunctionImageTest, FunctionStartingOutsideBlockOneIsExternal) {
  Function("g");
  builder.functions[1].firstStatement = 5000;
  EXPECT_EQ(Decompile(), -1);
  EXPECT_EQ(Body(1), "external 5000;\r\n\r\n");
}

TEST_F(FunctionImageTest, TooFewGlobalSlotsForTheArgumentAreaStopsCleanly) {
  const int g = Function("g");
  Emit(Opcode::Call1, F(g));
  End();
  builder.globals.resize(F(g) + 1);  // keeps the function slot; slot 4 exists
  builder.globalDefs.resize(2);
  builder.globals[F(g)] = 1;
  builder.globals.erase(builder.globals.begin() + 2, builder.globals.end());
  builder.globalDefs[1].slot = 1;
  builder.globals[1] = 1;
  EXPECT_EQ(Decompile(), 1);
  EXPECT_NE(Console().find("hors des variables globales"), std::string::npos) << Console();
}

TEST_F(FunctionImageTest, ExternalFunctionGetsAnEmptyBody) {
  const int e = Function("e", "a.qc", {1, 3}, -5);
  End();
  ASSERT_EQ(Decompile(), -1);
  EXPECT_TRUE(context.bodyList.at(static_cast<size_t>(e)).empty());
}

}  // namespace
}  // namespace solvi::testing_fixture
