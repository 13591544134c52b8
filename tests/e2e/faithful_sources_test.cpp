// Decompiled sources that give back the program: each program below is compiled, decompiled
// and compiled again; the second image holds the same code as the first (or code that
// computes the same, where the decompiler must write it otherwise), and a second trip is a
// fixed point.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace e2e {
namespace {

// A system section with an object, a few system variables of every kind and two fields.
const std::string kSystem =
    "CODESYS 1;\n"
    "VAR\n"
    "  self : OBJECT;\n"
    "  time : REAL;\n"
    "FUNCTION\n"
    "  main;\n"
    "OBJDATA\n"
    "  health : REAL;\n"
    "  m : REAL;\n";

struct Case {
  const char* name;
  std::string program;                      // what follows the system section (or all of it)
  std::vector<std::string> expected;        // texts the decompiled sources hold, file "a.qc"
  std::vector<std::string> elsewhere = {};  // texts of the definition files
  bool wholeProgram = false;                // `program` holds its own system section
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

std::string AllFiles(const FileMap& files) {
  std::string text;
  for (const auto& [name, body] : files) text += body;
  return text;
}

std::vector<Case> Cases() {
  return {
      {"ExternalNumbersOfZeroOrMore",
       "REAL FUNCTION f(); EXTERNAL 3;\n"  // inside the code of main
       "REAL FUNCTION z(arg; vect); EXTERNAL 0;\n"
       "REAL FUNCTION far(arg); EXTERNAL 2000000000;\n"
       "VOID FUNCTION main(); VAR a : REAL;\n"
       "{ a = 1; a = a + 2; a = a * 3; time = f() + z(1, [1 2 3]) + far(a); }\n",
       {"Real function f();\r\nexternal 3;\r\n", "Real function z(arg; vect);\r\nexternal 0;\r\n",
        "external 2000000000;\r\n"}},
      {"ResultsSavedWhileAnotherCallRuns",
       "VAR total : REAL;\n"
       "REAL FUNCTION weight(o : OBJECT); { RETURN o.health * 2; }\n"
       "REAL FUNCTION bonus(o : OBJECT); { RETURN 1; }\n"
       "VOID FUNCTION main(); { total = weight(self) + bonus(self); }\n",
       {"Real function weight(", "Real function bonus(", "total = weight(self) + bonus(self);"}},
      {"ResultUsedThroughAField",
       "OBJECT FUNCTION owner_of(o : OBJECT); { EXIT; }\n"
       "VOID FUNCTION main(); { owner_of(self).health = 100; time = owner_of(self).m; }\n",
       {"Object function owner_of(o : Object);", "owner_of(self).health = 100;"}},
      {"ConditionReadsAnyType",
       "OBJECT FUNCTION go(o : OBJECT); { EXIT; }\n"
       "VOID FUNCTION main(); VAR x : REAL;\n"
       "{ x = go(self).m; IF (go(self) && x) { } WHILE (!go(self)) { } }\n",
       {"Object function go(o : Object);"}},
      {"ResultUsedOnlyAnyhowIsReal",
       "REAL FUNCTION cond(); { EXIT; }\n"
       "VOID FUNCTION main(); { IF (cond()) { } }\n",
       {"Real function cond();"}},
      {"VectorLeftOperandOfALogicalOperator",
       "VAR v : VECTOR; w : VECTOR; x : REAL;\n"
       "VOID FUNCTION main(); { w = (v || x) + w; w = ([1 2 3] && x) - w; x = v && x; }\n",
       {"w = (v || x) + w;", "w = ([1 2 3] && x) - w;", "x = v_x && x;"}},
      {"ReturnTypeFromTheFunctionsOwnReturns",
       "VAR x : REAL; v : VECTOR;\n"
       "REAL FUNCTION sf(); { RETURN x; }\n"
       "VECTOR FUNCTION gv(); { RETURN [1 2 3]; }\n"
       "VECTOR FUNCTION gw(); { RETURN v; }\n"
       "PFUNC FUNCTION gp(); { RETURN sf; }\n"
       "VOID FUNCTION main(); { }\n",
       {"Real function sf();", "Vector function gv();\r\n{\r\n  return [1 2 3];\r\n}",
        "Vector function gw();\r\n{\r\n  return v_x;\r\n}", "PFunc function gp();"}},
      {"PFuncAndVoidGlobals",
       "VAR cb : PFUNC; vv : VOID; flagged : PFUNC; SYSTEM;\n"
       "REAL FUNCTION sf(); { EXIT; }\n"
       "VOID FUNCTION main(); { cb = sf; flagged = cb; vv = time; }\n",
       {"cb = sf;"},
       {"cb : PFunc;\r\n", "vv : Void;\r\n", "flagged : PFunc; system;\r\n"}},
      {"PFuncAndVoidSystemVariables",
       "CODESYS 1;\n"
       "VAR\n"
       "  self : OBJECT;\n"
       "  nothing : VOID;\n"  // not the end marker of the system globals
       "  cb : PFUNC;\n"
       "  time : REAL;\n"
       "FUNCTION\n"
       "  main;\n"
       "OBJDATA\n"
       "  health : REAL;\n"
       "VOID FUNCTION main(); { cb = main; time = nothing; }\n",
       {"cb = main;"},
       {"self : Object;\r\nnothing : Void;\r\ncb : PFunc;\r\ntime : Real;\r\n\r\n"
        "Function  // Fonctions syst\xc3\xa8mes\r\n\r\nmain;\r\n"},
       true},
      {"RealsOfAnySizeAndDigitCount",
       "VAR small : REAL = 0.0000001; big : REAL = 288075101218; v : VECTOR = [65.7247 -0 0.1];\n"
       "VOID FUNCTION main(); VAR a : REAL;\n"
       "{ a = 65.7247; a = a / 0.0000005; a = 288075101218; # 3.14159265358979 main;\n"
       "  a = 0.00000000000000000000000000000000000001; }\n",
       {"a = 65.7247;", "a = a / 0.0000005;", "a = 288075109999;", "#3.1415926 main;",
        "a = 0.00000000000000000000000000000000000001;"},
       {"small : Real = 0.0000001;", "big : Real = 288075109999;",
        "v : Vector = [65.7247 -0 0.1];"}},
      {"LongNamesAndStrings",
       "VAR " + std::string(70, 'n') + " : REAL; s : STRING = \"" + std::string(5000, 'q') +
           "\";\n"
           "VOID FUNCTION main(); { " +
           std::string(70, 'n') + " = 1; s = \"" + std::string(3000, 'r') + "\"; }\n",
       {std::string(70, 'n') + " = 1;", "s = \"" + std::string(3000, 'r') + "\";"},
       {std::string(70, 'n') + " : Real;", "s : String = \"" + std::string(5000, 'q') + "\";"}},
      {"DoubleNegation",
       "VAR pf : PFUNC; x : REAL;\n"
       "VOID FUNCTION main(); { IF (!(!pf)) { } x = !(!(!x)); }\n",
       {"if (!(!pf)) {", "x = !(!(!x));"}},
      {"AssignedTrueAndFalse",
       "VAR TRUE : REAL = 1; FALSE : REAL; x : REAL;\n"
       "VOID FUNCTION main(); { TRUE = x; FALSE = x + 1; x = TRUE + FALSE; }\n",
       {"TRUE = x;", "FALSE = x + 1;", "x = TRUE + FALSE;"},
       {"TRUE : Real = 1;", "FALSE : Real;"}},
      {"TrueLeftAtZero",
       "VAR TRUE : REAL; x : REAL;\n"
       "VOID FUNCTION main(); { x = TRUE; }\n",
       {"x = TRUE;"}},
  };
}

class FaithfulSources : public testing::TestWithParam<Case> {};

// The decompiled sources compile to the same code, and a second trip is a fixed point.
TEST_P(FaithfulSources, CompileToTheSameCode) {
  const Case& c = GetParam();
  FileMap sources = {{"a.qc", c.wholeProgram ? c.program : kSystem + c.program}};
  Trip trip = CompileDecompileCompile(sources);
  ASSERT_EQ(trip.failure, "");
  EXPECT_EQ(RenderStatements(trip.image2), RenderStatements(trip.image1));
  const std::string& functions = trip.decompiled["a.qc"];
  for (const std::string& text : c.expected)
    EXPECT_NE(functions.find(text), std::string::npos) << text << "\nin:\n" << functions;
  const std::string all = AllFiles(trip.decompiled);
  for (const std::string& text : c.elsewhere)
    EXPECT_NE(all.find(text), std::string::npos) << text << "\nin:\n" << all;
  EXPECT_TRUE(RoundTrip(sources));
}

INSTANTIATE_TEST_SUITE_P(Rows, FaithfulSources, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A global named TRUE that holds 1 and that nothing writes prints as the literal, which
// compiles to an anonymous constant: the code is the same but for that operand.
TEST(FaithfulSourcesTest, UnwrittenTrueBecomesALiteral) {
  FileMap sources = {{"a.qc", kSystem + "VAR TRUE : REAL = 1; x : REAL;\n"
                                        "VOID FUNCTION main(); { x = TRUE + x; }\n"}};
  Trip trip = CompileDecompileCompile(sources);
  ASSERT_EQ(trip.failure, "");
  EXPECT_NE(trip.decompiled["a.qc"].find("x = 1 + x;"), std::string::npos);
  EXPECT_EQ(RenderStatements(trip.image2), "main:\n  AddReal(1, x, x)\n  EndFunction(0, 0, 0)\n");
  EXPECT_TRUE(RoundTrip(sources));
}

// EXTERNAL 1 names the first statement of the first compiled body: both functions start at
// that code, and each comes back with it as its body.
TEST(FaithfulSourcesTest, ExternalNumberAtTheStartOfAFunctionSharesItsCode) {
  FileMap sources = {{"a.qc", kSystem + "VOID FUNCTION main(); { time = time + 1; }\n"
                                        "REAL FUNCTION twin(); EXTERNAL 1;\n"
                                        "VOID FUNCTION other(); { twin(); }\n"}};
  Trip trip = CompileDecompileCompile(sources);
  ASSERT_EQ(trip.failure, "");
  const std::string& text = trip.decompiled["a.qc"];
  EXPECT_NE(text.find("Void function main();\r\n{\r\n  time = time + 1;\r\n}"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Void function twin();\r\n{\r\n  time = time + 1;\r\n}"), std::string::npos)
      << text;
  EXPECT_EQ(RenderStatements(trip.image2),
            "main:\n  AddReal(time, 1, time)\n  EndFunction(0, 0, 0)\n"
            "twin:\n  AddReal(time, 1, time)\n  EndFunction(0, 0, 0)\n"
            "other:\n  Call0(twin, 0, 0)\n  EndFunction(0, 0, 0)\n");
  EXPECT_TRUE(RoundTrip(sources));
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The statements that a while condition computes into named variables run before every
// test: they come back before the while line and again at the end of the loop body.
struct WhileCase {
  const char* name;
  std::string body;      // the body of main, which may call tick()
  std::string expected;  // the decompiled body of main, between "{" and "}"
};

void PrintTo(const WhileCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<WhileCase> WhileCases() {
  return {
      {"AssignmentOfAName", "WHILE ((x = y) < 10) { y = y + 1; }\n",
       "  x = y;\r\n  while (y < 10) {\r\n    y = y + 1;\r\n    x = y;\r\n    }\r\n"},
      {"ComputationWithACallIntoANamedVariable", "WHILE ((z = tick() + 1) < 10) { }\n",
       "  z = tick() + 1;\r\n  while (z < 10) {\r\n    z = tick() + 1;\r\n    }\r\n"},
      {"SeveralInOrder", "WHILE ((x = y) && (z = x + y) > 2) { y = 0; }\n",
       "  x = y;\r\n  z = x + y;\r\n  while (y && z > 2) {\r\n    y = 0;\r\n    x = y;\r\n"
       "    z = x + y;\r\n    }\r\n"},
      {"WhileInsideWhile", "WHILE (x < 3) { WHILE ((y = z) < x) { z = z + 1; } x = x + 1; }\n",
       "  while (x < 3) {\r\n    y = z;\r\n    while (z < x) {\r\n      z = z + 1;\r\n"
       "      y = z;\r\n      }\r\n    x = x + 1;\r\n    }\r\n"},
      {"EmptyBody", "WHILE ((x = 5) > y) { }\n",
       "  x = 5;\r\n  while (5 > y) {\r\n    x = 5;\r\n    }\r\n"},
      {"NoSuchStatement", "WHILE (x + y < tick()) { x = 1; }\n",
       "  while (x + y < tick()) {\r\n    x = 1;\r\n    }\r\n"},
  };
}

std::string WhileProgram(const std::string& body) {
  return "CODESYS 1;\nVAR\n  self : OBJECT;\nFUNCTION\n  main;\nOBJDATA\n  health : REAL;\n"
         "VAR x : REAL; y : REAL; z : REAL;\n"
         "REAL FUNCTION tick(); { y = y + 1; RETURN y; }\n"
         "VOID FUNCTION main();\n{\n" +
         body + "}\n";
}

class WhileConditions : public testing::TestWithParam<WhileCase> {};

TEST_P(WhileConditions, RunBeforeEveryTest) {
  const WhileCase& c = GetParam();
  FileMap sources = {{"a.qc", WhileProgram(c.body)}};
  Trip trip = CompileDecompileCompile(sources);
  ASSERT_EQ(trip.failure, "");
  const std::string& text = trip.decompiled["a.qc"];
  EXPECT_NE(text.find("Void function main();\r\n{\r\n" + c.expected + "}\r\n"), std::string::npos)
      << text;
  EXPECT_TRUE(RoundTrip(sources));
}

INSTANTIATE_TEST_SUITE_P(Loops, WhileConditions, testing::ValuesIn(WhileCases()),
                         [](const testing::TestParamInfo<WhileCase>& info) {
                           return info.param.name;
                         });

// The recompiled loop runs the assignment before each test, as the original did.
TEST(WhileConditionsTest, RecompiledLoopComputesTheSame) {
  FileMap sources = {{"a.qc", WhileProgram("WHILE ((x = y) < 10) { y = y + 1; }\n")}};
  Trip trip = CompileDecompileCompile(sources);
  ASSERT_EQ(trip.failure, "");
  const std::string main = RenderStatements(trip.image2);
  EXPECT_NE(main.find("main:\n"
                      "  StoreReal(y, x, 0)\n"
                      "  Less(y, 10, t1)\n"
                      "  JumpIfNot(t1, 4, 0)\n"
                      "  AddReal(y, 1, y)\n"
                      "  StoreReal(y, x, 0)\n"
                      "  Jump(-4, 0, 0)\n"
                      "  EndFunction(0, 0, 0)\n"),
            std::string::npos)
      << main;
}

}  // namespace
}  // namespace e2e
