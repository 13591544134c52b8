// Small programs whose console output, decompiled files and compiled statements were worked
// out by hand from the rules of both programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/e2e_support.h"
#include "tests/support/sample_sources.h"

namespace e2e {
namespace {

// Joins lines, each ended by a carriage return and a line feed, as the decompiler writes.
std::string Crlf(std::initializer_list<const char*> lines) {
  // Every line, the last one included, gets its terminator. A final "" entry therefore adds an
  // empty line, as in Crlf({"var", ""}) giving "var\r\n\r\n".
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// The decompiler's console output for an image of fewer than ten functions (the progress
// line shows 0 and then the count), with the memory figure masked.
std::string SolviConsole(int functions, std::initializer_list<const char*> files) {
  // Split after each escape because the next letter (d, c, e) is a hex digit and would otherwise
  // join the escape.
  const std::string progress =
      " proc\xc3\xa9"
      "dures d\xc3\xa9"
      "compil\xc3\xa9"
      "es";
  // For 2 functions and one file this reads "Décompilation...", then "\r    0/2 procédures
  // décompilées" rewritten in place by "\r    2/2 ...", a line feed, the memory line with N as its
  // figure, and "Extraction des 1 fichiers...". The four-space pad only lines up for a single
  // digit.
  std::string text =
      "D\xc3\xa9"
      "compilation...\n\r    0/" +
      std::to_string(functions) + progress + "\r    " + std::to_string(functions) + "/" +
      std::to_string(functions) + progress +
      "\nM\xc3\xa9moire occup\xc3\xa9"
      "e : N ko\n"
      "Extraction des " +
      std::to_string(files.size()) + " fichiers...\n";
  for (const char* file : files) text += std::string(file) + "\n";
  // The three definition files come after the named sources, always in this order, whatever files
  // holds.
  return text +
         "D\xc3\xa9"
         "finition des variables syst\xc3\xa8mes (!DATASYS.QC)\n"
         "D\xc3\xa9"
         "finition des variables globales (!GLOBALS.QC)\n"
         "D\xc3\xa9"
         "finition des variables d'objet (!OBJDATA.QC)\n";
}

// One system variable, one system function (defined later in b.qc) and one field.
const char* const kSystemA =
    "CODESYS 3;\n"
    "VAR\n"
    "  clock : REAL;\n"
    "FUNCTION\n"
    "  start;\n"
    "OBJDATA\n"
    "  weight : REAL;\n";

const char* const kFunctionsB =
    "REAL FUNCTION twice(x : REAL);\n"
    "{\n"
    "  RETURN x * 2;\n"
    "}\n"
    "\n"
    "VOID FUNCTION start();\n"
    "VAR\n"
    "  y : REAL;\n"
    "{\n"
    "  y = twice(clock) + 5;\n"
    "}\n";

TEST(Golden, OneFunctionThroughBothPrograms) {
  TempDir dir;
  std::filesystem::create_directory(dir / "src");
  std::filesystem::create_directory(dir / "out");
  WriteFiles(dir / "src", {{"a.qc", kSystemA}, {"b.qc", kFunctionsB}});

  ProcessResult treva = RunTreva({}, dir / "src");
  EXPECT_EQ(treva.exitCode, 0);
  // Each pass prints every name after a carriage return and eight spaces, so the names overwrite
  // one another on one row. The blocks come in the order 5, 1, 4, 2, 3, 6 and all round to 0 ko
  // here. Only block 4 shows a count, the two functions.
  EXPECT_EQ(treva.output,
            "Fichiers trouv\xc3\xa9s : 2\n"
            "Premi\xc3\xa8re passe : analyse\n"
            "\r        a.qc\r        b.qc\r"
            "Deuxi\xc3\xa8me passe : compilation\n"
            "\r        a.qc\r        b.qc\r"
            "Ecriture du fichier progs.dat :\n"
            "Bloc 5 :    0 ko\n"
            "Bloc 1 :    0 ko\n"
            "Bloc 4 :    0 ko  (2 fonctions)\n"
            "Bloc 2 :    0 ko\n"
            "Bloc 3 :    0 ko\n"
            "Bloc 6 :    0 ko\n"
            "Total  :    0 ko.\n");
  std::string image = ReadFile(dir / "src/progs.dat");
  ASSERT_FALSE(image.empty());
  // twice's product goes through the temporary t1 before Return. In start, the argument is stored
  // before Call1, and the sum is written straight into y with no temporary.
  EXPECT_EQ(RenderStatements(image),
            "twice:\n"
            "  MulReal(x, 2, t1)\n"
            "  Return(t1, 0, 0)\n"
            "  EndFunction(0, 0, 0)\n"
            "start:\n"
            "  StoreVector(clock, 4, 0)\n"
            "  Call1(twice, 0, 0)\n"
            "  AddReal(1, 5, y)\n"
            "  EndFunction(0, 0, 0)\n");

  ProcessResult solvi = RunSolvi({dir / "src/progs.dat"}, dir / "out");
  EXPECT_EQ(solvi.exitCode, 0);
  EXPECT_EQ(MaskMemoryFigure(solvi.output), SolviConsole(2, {"b.qc"}));
  // Only b.qc holds functions, so it is the one source named. a.qc's system section comes back as
  // !DATASYS.QC, with mixed-case keywords and section comments, and locals are indented by a
  // single space. With no globals or fields of its own, the other two files hold just their
  // heading and an empty line.
  FileMap expected = {
      {"b.qc", Crlf({"Real function twice(x : Real);", "{", "  return x * 2;", "}", "",
                     "Void function start();", "var", " y : Real;", "{", "  y = twice(clock) + 5;",
                     "}", ""})},
      {"!DATASYS.QC",
       Crlf({"CodeSys 3;", "", "Var  // Variables syst\xc3\xa8mes", "", "clock : Real;", "",
             "Function  // Fonctions syst\xc3\xa8mes", "", "start;", "",
             "Objdata  // Champs syst\xc3\xa8mes", "", "weight : Real;"})},
      {"!GLOBALS.QC", Crlf({"var", ""})},
      {"!OBJDATA.QC", Crlf({"objdata", ""})},
  };
  EXPECT_EQ(ReadFiles(dir / "out"), expected);
}

const char* const kSystemC =
    "CODESYS 1;\n"
    "VAR\n"
    "  self : OBJECT;\n"
    "FUNCTION\n"
    "  tick;\n"
    "OBJDATA\n"
    "  hp : REAL;\n"
    "  name : STRING;\n";

// Loops, an if with an else, a do loop right after the if (its first statement is also the
// first after the else part), a "#" statement, fields, a vector component and a string
// holding a line feed.
const char* const kFunctionsD =
    "VAR\n"
    "  count : REAL = 2.5;\n"
    "  pos : VECTOR = [1 0 -0.5]; SYSTEM;\n"
    "  greeting : STRING = \"hi|there\";\n"
    "\n"
    "VOID FUNCTION tick();\n"
    "VAR\n"
    "  n : REAL;\n"
    "{\n"
    "  WHILE (n < count) {\n"
    "    n = n + 1;\n"
    "  }\n"
    "  IF (!self) {\n"
    "    EXIT;\n"
    "  } ELSE {\n"
    "    self.hp = pos_y * 2;\n"
    "  }\n"
    "  DO {\n"
    "    pos_z = self.hp;\n"
    "  } WHILE (self.name != greeting);\n"
    "  # 4 tick;\n"
    "}\n";

TEST(Golden, BlocksFieldsAndDefinitions) {
  TempDir dir;
  std::filesystem::create_directory(dir / "src");
  std::filesystem::create_directory(dir / "out");
  WriteFiles(dir / "src", {{"a.qc", kSystemC}, {"b.qc", kFunctionsD}});

  // The single argument names the output image, and the console heading names it too.
  ProcessResult treva = RunTreva({"tick.dat"}, dir / "src");
  EXPECT_EQ(treva.exitCode, 0) << treva.output;
  EXPECT_NE(treva.output.find("Ecriture du fichier tick.dat :\n"), std::string::npos);
  EXPECT_NE(treva.output.find("Bloc 4 :    0 ko  (1 fonctions)\n"), std::string::npos);
  std::string image = ReadFile(dir / "src/tick.dat");
  ASSERT_FALSE(image.empty());
  // Jump offsets count from the jumping statement. JumpIfNot(t1, 3) at index 1 lands on NotObject
  // at 4, and Jump(-3) at 3 returns to Less at 0. JumpIfNot(t2, 3) at 5 reaches the else part at
  // 8. Jump(4) at 7 skips those three statements to LoadReal at 11, which is where JumpIf(t6, -3)
  // at 14 loops back to. EXIT becomes Return(0, 0, 0).
  EXPECT_EQ(RenderStatements(image),
            "tick:\n"
            "  Less(n, count, t1)\n"
            "  JumpIfNot(t1, 3, 0)\n"
            "  AddReal(n, 1, n)\n"
            "  Jump(-3, 0, 0)\n"
            "  NotObject(self, 0, t2)\n"
            "  JumpIfNot(t2, 3, 0)\n"
            "  Return(0, 0, 0)\n"
            "  Jump(4, 0, 0)\n"
            "  FieldAddress(self, hp, t3)\n"
            "  MulReal(pos_y, 2, t4)\n"
            "  StoreFieldReal(t4, t3, 0)\n"
            "  LoadReal(self, hp, pos_z)\n"
            "  LoadString(self, name, t5)\n"
            "  NeString(t5, greeting, t6)\n"
            "  JumpIf(t6, -3, 0)\n"
            "  Sharp(4, tick, 0)\n"
            "  EndFunction(0, 0, 0)\n");

  ProcessResult solvi = RunSolvi({dir / "src/tick.dat"}, dir / "out");
  EXPECT_EQ(solvi.exitCode, 0);
  EXPECT_EQ(MaskMemoryFigure(solvi.output), SolviConsole(1, {"b.qc"}));
  // Closing braces come back one level deeper than their keyword, else stands on its own line, and
  // "# 4 tick" becomes "#4 tick". The string holding "|" and the SYSTEM mark come back unchanged
  // in !GLOBALS.QC.
  FileMap expected = {
      {"b.qc", Crlf({"Void function tick();", "var", " n : Real;", "{", "  while (n < count) {",
                     "    n = n + 1;", "    }", "  if (!self) {", "    exit;", "    }", "  else {",
                     "    self.hp = pos_y * 2;", "    }", "  do {", "    pos_z = self.hp;",
                     "    } while (self.name != greeting);", "  #4 tick;", "}", ""})},
      {"!DATASYS.QC",
       Crlf({"CodeSys 1;", "", "Var  // Variables syst\xc3\xa8mes", "", "self : Object;", "",
             "Function  // Fonctions syst\xc3\xa8mes", "", "tick;", "",
             "Objdata  // Champs syst\xc3\xa8mes", "", "hp : Real;", "name : String;"})},
      {"!GLOBALS.QC", Crlf({"var", "", "count : Real = 2.5;", "pos : Vector = [1 0 -0.5]; system;",
                            "greeting : String = \"hi|there\";"})},
      {"!OBJDATA.QC", Crlf({"objdata", ""})},
  };
  FileMap actual = ReadFiles(dir / "out");
  // operator[] adds an empty entry for a missing file, so that comparison fails against the
  // expected text. The size check then catches files that were not expected.
  for (const auto& [name, text] : expected) EXPECT_EQ(actual[name], text) << name;
  EXPECT_EQ(actual.size(), expected.size());
}

TEST(Golden, SourceErrorReport) {
  TempDir dir;
  WriteFiles(dir.path(), {{"a.qc", testing_support::SmallProgram("  x = -x;\n")}});
  ProcessResult treva = RunTreva({}, dir.path());
  EXPECT_EQ(treva.exitCode, 1);
  // There is no unary minus: the "-" stands where an operand is expected. The report
  // continues the row that shows the file name; the caret stands under the "-".
  EXPECT_EQ(treva.output,
            "Fichiers trouv\xc3\xa9s : 1\n"
            "Premi\xc3\xa8re passe : analyse\n"
            "\r        a.qc\r"
            "Deuxi\xc3\xa8me passe : compilation\n"
            "\r        a.qc"
            " --- Erreur \xc3\xa0 la ligne 10 : Erreur dans l'expression\n"
            "  x = -x;\n"
            "      ^\n");
  // The failed compilation leaves no image behind.
  EXPECT_FALSE(FileExists(dir / "progs.dat"));
}

}  // namespace
}  // namespace e2e
