// Statements and jump patterns, read back from the written image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/opcode.h"
#include "tests/compiler/compilation_snippet.h"

namespace treva_test {
namespace {

TEST(StatementCompilerTest, JumpPatternsAndDistances) {
  ExpectStatements({
      {"IF (x) { }", "JumpIfNot(x, 1, 0)"},
      {"IF (x) { } ELSE { }", "JumpIfNot(x, 2, 0), Jump(1, 0, 0)"},
      {"IF (x) { y = 1; z = 2; }", "JumpIfNot(x, 3, 0), StoreReal(1, y, 0), StoreReal(2, z, 0)"},
      {"IF (x) { y = 1; } ELSE { z = 2; a = 3; }",
       "JumpIfNot(x, 3, 0), StoreReal(1, y, 0), Jump(3, 0, 0), StoreReal(2, z, 0), "
       "StoreReal(3, a, 0)"},
      {"IF (a < b) { x = 1; }", "Less(a, b, t1), JumpIfNot(t1, 2, 0), StoreReal(1, x, 0)"},
      {"WHILE (x) { }", "JumpIfNot(x, 2, 0), Jump(-1, 0, 0)"},
      {"WHILE (a < b) { a = a + 1; }",
       "Less(a, b, t1), JumpIfNot(t1, 3, 0), AddReal(a, 1, a), Jump(-3, 0, 0)"},
      {"DO { } WHILE (x);", "JumpIf(x, 0, 0)"},
      {"DO { a = 1; b = 2; } WHILE (a < b);",
       "StoreReal(1, a, 0), StoreReal(2, b, 0), Less(a, b, t1), JumpIf(t1, -3, 0)"},
      {"IF (a) { WHILE (b) { } }", "JumpIfNot(a, 3, 0), JumpIfNot(b, 2, 0), Jump(-1, 0, 0)"},
      {"IF (a) { } ELSE { IF (b) { } ELSE { } }",
       "JumpIfNot(a, 2, 0), Jump(3, 0, 0), JumpIfNot(b, 2, 0), Jump(1, 0, 0)"},
      {"WHILE (a) { DO { x = 1; } WHILE (b); }",
       "JumpIfNot(a, 4, 0), StoreReal(1, x, 0), JumpIf(b, -1, 0), Jump(-3, 0, 0)"},
      // A call in a condition: its result is read from the return slot.
      {"IF (rf(1.5)) { x = g(2.5); }",
       "StoreVector(1.5, 4, 0), Call1(rf, 0, 0), JumpIfNot(1, 4, 0), StoreVector(2.5, 4, 0), "
       "Call1(g, 0, 0), StoreReal(1, x, 0)"},
  });
}

TEST(StatementCompilerTest, OtherStatements) {
  ExpectStatements({
      {"", ""},
      {"; ;", ""},
      {"RETURN x;", "Return(x, 0, 0)"},
      {"RETURN a + b;", "AddReal(a, b, t1), Return(t1, 0, 0)"},
      {"RETURN rf(a);", "StoreVector(a, 4, 0), Call1(rf, 0, 0), Return(1, 0, 0)"},
      {"EXIT;", "Return(0, 0, 0)"},
      // A ";" after the block of an IF or a WHILE is an empty statement of its own.
      {"WHILE (a) { } ; IF (b) { } ;", "JumpIfNot(a, 2, 0), Jump(-1, 0, 0), JumpIfNot(b, 1, 0)"},
      {"# 3 rf;", "Sharp(3, rf, 0)"},
      {"# 2.5 start;", "Sharp(2.5, start, 0)"},
      // Calls through a function value.
      {"fn(1.5);", "StoreVector(1.5, 4, 0), Call1(fn, 0, 0)"},
      {"o.fp();", "LoadPFunc(o, fp, t1), Call0(t1, 0, 0)"},
      {"(fn)();", "Call0(fn, 0, 0)"},
      // The function value waiting in the return slot is saved before the argument's call.
      {"pf()(g(0.5));",
       "Call0(pf, 0, 0), StorePFunc(1, t1, 0), StoreVector(0.5, 4, 0), Call1(g, 0, 0), "
       "StoreVector(1, 4, 0), Call1(t1, 0, 0)"},
  });
}

TEST(StatementCompilerTest, TheSharpStatementWritesAnImmediateRecord) {
  CompiledSnippet snippet = CompileSnippet("# 3 rf;");
  ASSERT_TRUE(snippet.Succeeded()) << snippet.run.output;
  const auto& sharp =
      snippet.image.statements.at(static_cast<size_t>(snippet.Function("test").firstStatement));
  EXPECT_EQ(snippet.image.globalDefs.back(),
            (image::DefRecord{2, 0, sharp.a, image::kImmediateOffset}));
  EXPECT_EQ(sharp.b, snippet.image.GlobalDef("rf").slot);
}

TEST(StatementCompilerTest, ErrorsAndTheirPlaces) {
  ExpectSnippetErrors({
      {"RETURN;", "Erreur dans l'expression", "RETURN; "},
      {"{ }", "Erreur dans l'expression", "{ "},
      {"IF (a) { } ELSE IF (b) { }", "Symbole inattendu", "IF (a) { } ELSE IF "},
      {"IF a { }", "Symbole inattendu", "IF a "},
      {"IF (a) x = 1;", "Symbole inattendu", "IF (a) x "},
      {"DO { } WHILE (a)", "Symbole inattendu", "DO { } WHILE (a) }"},
      {"x(1);", "Symbole inattendu", "x("},
      {"rf(1)(2);", "Symbole inattendu", "rf(1)("},
      {"# 3 x;", "Symbole inattendu", "# 3 x"},
      {"# rf;", "Symbole inattendu", "# rf"},
      {"x = 1", "Symbole inattendu", "x = 1 }"},
  });
}

// A body of n statements "x = a + b;" (one AddReal each) inside the given frame.
std::string LongBody(std::string_view open, int n, std::string_view close) {
  std::string body(open);
  body += "\n";
  for (int i = 0; i < n; ++i) body += "x = a + b;\n";
  body += close;
  return body;
}

TEST(StatementCompilerTest, JumpDistancesMustFitInSixteenBits) {
  struct JumpCase {
    std::string body;
    bool fits;
  };
  const std::vector<JumpCase> cases = {
      // IF: the JumpIfNot goes n + 1 forward.
      {LongBody("IF (a) {", 32766, "}"), true},
      {LongBody("IF (a) {", 32767, "}"), false},
      // IF/ELSE: n + 2 over the then part.
      {LongBody("IF (a) {", 32765, "} ELSE { }"), true},
      {LongBody("IF (a) {", 32766, "} ELSE { }"), false},
      // ELSE: the Jump goes m + 1 forward.
      {LongBody("IF (a) { } ELSE {", 32767, "}"), false},
      // WHILE: JumpIfNot n + 2 forward, Jump n + 1 back.
      {LongBody("WHILE (a) {", 32765, "}"), true},
      {LongBody("WHILE (a) {", 32766, "}"), false},
      // DO: JumpIf n back.
      {LongBody("DO {", 32768, "} WHILE (a);"), true},
      {LongBody("DO {", 32769, "} WHILE (a);"), false},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 20));
    CompiledSnippet snippet = CompileSnippet(c.body);
    if (c.fits) {
      EXPECT_TRUE(snippet.Succeeded()) << snippet.run.output.substr(0, 500);
    } else {
      EXPECT_EQ(snippet.run.exitCode, 1);
      EXPECT_NE(snippet.run.output.find(" : Saut trop long\n"), std::string::npos)
          << snippet.run.output.substr(0, 500);
    }
  }
  // The longest backward jump lands on the loop's first statement.
  CompiledSnippet snippet = CompileSnippet(LongBody("DO {", 32768, "} WHILE (a);"));
  ASSERT_TRUE(snippet.Succeeded());
  size_t first = static_cast<size_t>(snippet.Function("test").firstStatement);
  const image::StatementRecord& jump = snippet.image.statements.at(first + 32768);
  EXPECT_EQ(jump.op, image::Code(image::Opcode::JumpIf));
  EXPECT_EQ(static_cast<int16_t>(jump.b), -32768);
}

std::string Repeated(std::string_view text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// Blocks and expressions nest through recursive calls: 4000 levels (the function's body,
// its blocks and its expressions counted together) compile, a deeper level stops the
// compilation at the token that opens it instead of exhausting the stack.
TEST(StatementCompilerTest, NestingIsLimitedToFourThousandLevels) {
  // The body is level 1 and each DO block one more.
  EXPECT_TRUE(
      CompileSnippet(Repeated("DO { ", 3999) + Repeated("} WHILE (x); ", 3999)).Succeeded());
  // An expression statement is level 2 and each parenthesis, argument list or assignment's
  // right side one more.
  EXPECT_TRUE(CompileSnippet(Repeated("(", 3998) + "1" + Repeated(")", 3998) + ";").Succeeded());
  EXPECT_TRUE(CompileSnippet(Repeated("rf(", 3998) + "1" + Repeated(")", 3998) + ";").Succeeded());
  EXPECT_TRUE(CompileSnippet(Repeated("x = ", 3998) + "1;").Succeeded());

  ExpectSnippetErrors({
      {Repeated("DO { ", 4000) + Repeated("} WHILE (x); ", 4000), "Imbrication trop profonde",
       Repeated("DO { ", 4000)},
      {Repeated("(", 3999) + "1" + Repeated(")", 3999) + ";", "Imbrication trop profonde",
       Repeated("(", 3999) + "1"},
      {Repeated("rf(", 3999) + "1" + Repeated(")", 3999) + ";", "Imbrication trop profonde",
       Repeated("rf(", 3999) + "1"},
      {Repeated("x = ", 3999) + "1;", "Imbrication trop profonde", Repeated("x = ", 3999) + "1"},
  });

  // Far deeper input is refused the same way.
  CompiledSnippet deep =
      CompileSnippet("x = " + Repeated("(", 100000) + "1" + Repeated(")", 100000) + ";");
  EXPECT_EQ(deep.run.exitCode, 1);
  EXPECT_NE(deep.run.output.find(" : Imbrication trop profonde\n"), std::string::npos);
}

}  // namespace
}  // namespace treva_test
