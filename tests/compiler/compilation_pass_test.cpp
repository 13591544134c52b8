// The compilation pass: the system section, top-level items, function headers and records.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/value_type.h"
#include "platform/memory_file_system.h"
#include "tests/compiler/compilation_snippet.h"

namespace treva_test {
namespace {

constexpr std::string_view kSystem =
    "CODESYS 1;\nVAR sysv : REAL;\nFUNCTION start;\nOBJDATA sysf : REAL;\n"
    "VOID FUNCTION start(); { }\n";

// Returns the text from the first " --- Erreur" up to the next newline, or to the end of the
// output when no newline follows. When there is no error, it returns the whole output instead, so
// a failed comparison shows what the run printed.
std::string FirstErrorLine(const testing_support::RunResult& run) {
  size_t start = run.output.find(" --- Erreur");
  if (start == std::string::npos) return "no error in:\n" + run.output;
  return run.output.substr(start, run.output.find('\n', start) - start);
}

// Ties round to the even integer, whatever their sign: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
// Other values go to the nearest integer, so 3.7 gives 4 and -0.4 gives 0.
TEST(CompilationPassTest, CodesysNumberIsRoundedHalfToEven) {
  struct Case {
    std::string number;
    int32_t rounded;
  };
  for (const Case& c : std::vector<Case>{{"3.7", 4},
                                         {"2.5", 2},
                                         {"3.5", 4},
                                         {"0.5", 0},
                                         {"1.5", 2},
                                         {"-2.5", -2},
                                         {"-3.5", -4},
                                         {"-0.4", 0},
                                         {"7", 7},
                                         {"2000000000", 2000000000},
                                         {"-2000000000", -2000000000}}) {
    SCOPED_TRACE(c.number);
    // Drops "CODESYS 1;\n" from kSystem and puts the case's own CODESYS line in its place. The
    // rest of the source keeps its line numbers.
    CompiledSnippet snippet = CompileProgram("CODESYS " + c.number + ";\n" +
                                             std::string(kSystem.substr(kSystem.find('\n') + 1)));
    ASSERT_TRUE(snippet.Succeeded()) << snippet.run.output;
    EXPECT_EQ(snippet.image.header.codesysNumber, c.rounded);
  }
}

TEST(CompilationPassTest, NumbersBeyondThirtyTwoBitsAreRefused) {
  // kSystem without its CODESYS line, so each number below can head the source instead.
  const std::string rest(kSystem.substr(kSystem.find('\n') + 1));
  // 2147483647 reads as the float 2^31, one beyond the largest int32.
  for (const std::string number : {"2147483647", "3000000000", "-3000000000"}) {
    SCOPED_TRACE(number);
    CompiledSnippet snippet = CompileProgram("CODESYS " + number + ";\n" + rest);
    EXPECT_EQ(snippet.run.exitCode, 1);
    std::string line = "CODESYS " + number + ";";
    // The expected position is 8 + the number's length, the length of the line less one ("CODESYS
    // " has 8 characters). It is the same measure used for the EXTERNAL line below.
    EXPECT_TRUE(EndsWith(snippet.run.output,
                         ErrorReport(1, "Valeur hors limites", line, 8 + number.size())))
        << snippet.run.output;

    std::string external = "REAL FUNCTION e(arg); EXTERNAL " + number + ";";
    snippet = CompileProgram(std::string(kSystem) + external + "\n");
    EXPECT_EQ(snippet.run.exitCode, 1);
    EXPECT_TRUE(EndsWith(snippet.run.output,
                         ErrorReport(6, "Valeur hors limites", external, external.size() - 1)))
        << snippet.run.output;
  }
}

TEST(CompilationPassTest, TopLevelErrors) {
  struct Case {
    std::string source;
    std::string firstLine;
  };
  const std::vector<Case> cases = {
      // A listed system function that is never defined.
      {"CODESYS 1;\nVAR sysv : REAL;\nFUNCTION start;\nother;\nOBJDATA sysf : REAL;\n"
       "VOID FUNCTION start(); { }\n",
       " --- Erreur à la ligne 4 : Fonction non définie"},
      {std::string(kSystem) + "VOID FUNCTION f(); { };\n",
       " --- Erreur à la ligne 6 : Symbole inattendu"},
      {std::string(kSystem) + "}\n", " --- Erreur à la ligne 6 : Symbole inattendu"},
      {std::string(kSystem) + "REAL ;\n", " --- Erreur à la ligne 6 : \"func\" attendu"},
      {std::string(kSystem) + "REAL FUNCTION e(a : REAL); EXTERNAL -1;\n",
       " --- Erreur à la ligne 6 : \"arg\" ou \"vect\" attendu"},
      {std::string(kSystem) + "REAL FUNCTION e(arg); { }\n",
       " --- Erreur à la ligne 6 : Symbole inattendu"},
      {std::string(kSystem) + "REAL FUNCTION e(a : REAL; ; b : REAL); { }\n",
       " --- Erreur à la ligne 6 : Nom de paramètre attendu"},
      // A second definition whose body or parameter list never closes.
      {std::string(kSystem) + "VOID FUNCTION f(); { }\nVOID FUNCTION f(); { { }\n",
       " --- Erreur à la ligne 0 : Fin de fichier inattendue"},
      {std::string(kSystem) + "VOID FUNCTION f(); { }\nVOID FUNCTION f(a : REAL; { }\n",
       " --- Erreur à la ligne 0 : Fin de fichier inattendue"},
      // A local may not take the name of a parameter, a vector parameter's component
      // included, and a local VAR group may not be empty.
      {std::string(kSystem) + "VOID FUNCTION f(p : REAL); VAR p : REAL; { }\n",
       " --- Erreur à la ligne 6 : Nom de variable déjà utilisé"},
      {std::string(kSystem) + "VOID FUNCTION f(v : VECTOR); VAR V_Y : REAL; { }\n",
       " --- Erreur à la ligne 6 : Nom de variable déjà utilisé"},
      {std::string(kSystem) + "VOID FUNCTION f(); VAR { }\n",
       " --- Erreur à la ligne 6 : Nom de variable déjà utilisé"},
      // Locals are gone after their function.
      {std::string(kSystem) + "VOID FUNCTION f(p : REAL); VAR l : REAL; { }\n"
                              "VOID FUNCTION g(); { l = 1; }\n",
       " --- Erreur à la ligne 7 : Erreur dans l'expression"},
      {std::string(kSystem) + "VOID FUNCTION f(p : REAL); { }\nVOID FUNCTION g(); { p = 1; }\n",
       " --- Erreur à la ligne 7 : Erreur dans l'expression"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    CompiledSnippet snippet = CompileProgram(c.source);
    // Every case must fail with exit code 1, and only its first error line is compared.
    EXPECT_EQ(snippet.run.exitCode, 1);
    EXPECT_EQ(FirstErrorLine(snippet.run), c.firstLine);
  }
}

TEST(CompilationPassTest, EmptyTopLevelGroupsDeclareNothing) {
  // Empty VAR and OBJDATA groups may come before, between and after the real declarations. Here x
  // is the only variable and start its only function.
  CompiledSnippet snippet = CompileProgram(
      "CODESYS 1;\nVAR\nFUNCTION start;\nOBJDATA\nVAR\nOBJDATA\nVAR x : REAL;\n"
      "VOID FUNCTION start(); { x = 1; }\nVAR\nOBJDATA\nVAR\n");
  ASSERT_TRUE(snippet.Succeeded()) << snippet.run.output;
  EXPECT_EQ(snippet.Render("start"), "StoreReal(1, x, 0)");
}

TEST(CompilationPassTest, FunctionRecordOfAFunctionWithABody) {
  platform::MemoryFileSystem files;
  // Both sources go through a full run in memory, and the image is read back from progs.dat.
  // Source names are recorded in lower case ("b.qc", "!sys.qc").
  files.AddFile("!SYS.QC", std::string(kSystem));
  files.AddFile("B.QC",
                "REAL FUNCTION twice(p : REAL; q : VECTOR);\n"
                "VAR l : REAL;\nVAR m : VECTOR; n : OBJECT;\n"
                "{ RETURN p * 2; }\n");
  testing_support::RunResult run = testing_support::RunTrevaIn(files);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  CompiledSnippet snippet{run, DecodeImage(*files.ReadFile("progs.dat"))};
  const DecodedImage& image = snippet.image;

  image::FunctionRecord twice = snippet.Function("twice");
  EXPECT_EQ(image.Text(twice.sourceFileOffset), "b.qc");
  EXPECT_EQ(image.Text(twice.nameOffset), "twice");
  EXPECT_EQ(twice.resultType, 0);
  EXPECT_EQ(twice.paramCount, 2);
  // Each parameter records its slot size: 1 for REAL and 3 for VECTOR. Unused entries stay 0.
  EXPECT_EQ(twice.paramSizes, (std::array<uint8_t, 8>{1, 3, 0, 0, 0, 0, 0, 0}));
  // The frame holds p (1 slot), q (3), l (1), m (3) and n (1): 9 slots in all.
  EXPECT_EQ(twice.localSlotCount, 1 + 3 + 1 + 3 + 1);
  EXPECT_EQ(snippet.Render("twice"), "MulReal(p, 2, t1), Return(t1, 0, 0)");
  // After the two statements rendered above, the third statement of the body has op 0.
  EXPECT_EQ(image.statements.at(static_cast<size_t>(twice.firstStatement) + 2).op, 0);
  // The start function's body is the EndFunction just before.
  image::FunctionRecord start = snippet.Function("start");
  EXPECT_EQ(image.Text(start.sourceFileOffset), "!sys.qc");
  // The body of start is that one statement, so the body of twice begins right after it.
  EXPECT_EQ(twice.firstStatement, start.firstStatement + 1);
  EXPECT_EQ(image.statements.at(static_cast<size_t>(start.firstStatement)).op, 0);

  // The frame: parameters, then locals, each with its records, in declaration order.
  const uint16_t first = static_cast<uint16_t>(twice.firstLocalSlot);
  struct Expected {
    std::string name;
    image::ValueType type;
    uint16_t slot;
  };
  using image::ValueType;
  // A vector shares its first slot with its _x component. With q at first+1, q_z lands at first+3,
  // and the last local n at first+8. That gives the 9 slots counted above.
  const std::vector<Expected> frame = {
      {"p", ValueType::Real, first},
      {"q", ValueType::Vector, uint16_t(first + 1)},
      {"q_x", ValueType::Real, uint16_t(first + 1)},
      {"q_y", ValueType::Real, uint16_t(first + 2)},
      {"q_z", ValueType::Real, uint16_t(first + 3)},
      {"l", ValueType::Real, uint16_t(first + 4)},
      {"m", ValueType::Vector, uint16_t(first + 5)},
      {"m_x", ValueType::Real, uint16_t(first + 5)},
      {"m_y", ValueType::Real, uint16_t(first + 6)},
      {"m_z", ValueType::Real, uint16_t(first + 7)},
      {"n", ValueType::Object, uint16_t(first + 8)},
  };
  // Skips entry 0 and stops at the first record named p. From there, the frame's records must
  // follow one after another.
  size_t index = 1;
  while (index < image.globalDefs.size() && image.Text(image.globalDefs[index].nameOffset) != "p")
    ++index;
  for (const Expected& e : frame) {
    SCOPED_TRACE(e.name);
    // Stops the test rather than reading past the end when the records run out.
    ASSERT_LT(index, image.globalDefs.size());
    const image::DefRecord& record = image.globalDefs[index++];
    EXPECT_EQ(image.Text(record.nameOffset), e.name);
    EXPECT_EQ(record.type, static_cast<uint8_t>(e.type));
    EXPECT_EQ(record.flags, 0);
    EXPECT_EQ(record.slot, e.slot);
  }
}

TEST(CompilationPassTest, FunctionRecordOfAnExternalFunction) {
  // "VECT" and "Arg" are accepted as the arg and vect markers. The external numbers are stored as
  // the first statement: -12 as is, and -2.5 rounded half to even to -2.
  CompiledSnippet snippet = CompileProgram(
      std::string(kSystem) +
      "REAL FUNCTION ext(arg; VECT); EXTERNAL -12;\n"
      "REAL FUNCTION half(Arg); EXTERNAL -2.5;\nVOID FUNCTION after(p : REAL); { }\n");
  ASSERT_TRUE(snippet.Succeeded()) << snippet.run.output;
  image::FunctionRecord ext = snippet.Function("ext");
  EXPECT_EQ(ext.firstStatement, -12);
  EXPECT_EQ(ext.localSlotCount, 0);
  EXPECT_EQ(ext.paramCount, 2);
  EXPECT_EQ(ext.paramSizes, (std::array<uint8_t, 8>{1, 3, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(snippet.image.Text(ext.nameOffset), "ext");
  // CompileProgram's source is recorded under the name a.qc.
  EXPECT_EQ(snippet.image.Text(ext.sourceFileOffset), "a.qc");
  EXPECT_EQ(snippet.Function("half").firstStatement, -2);
  // External functions allocate no slot: the next frame starts where theirs would.
  EXPECT_EQ(ext.firstLocalSlot, snippet.Function("after").firstLocalSlot);
  // The frame of after begins with its parameter p.
  EXPECT_EQ(snippet.Function("after").firstLocalSlot, snippet.image.GlobalDef("p").slot);
}

TEST(CompilationPassTest, ASecondDefinitionIsSkippedWhole) {
  // The second f differs in parameters, locals and body. If any of it were compiled, statements,
  // definitions, values or function records would differ from compiling the first alone.
  const std::string first = std::string(kSystem) + "REAL FUNCTION f(p : REAL); { RETURN p; }\n";
  const std::string second =
      "REAL FUNCTION f(q : REAL; r : VECTOR);\nVAR l : REAL;\n"
      "{ IF (q) { RETURN q + 1; } { } }\n";
  CompiledSnippet alone = CompileProgram(first);
  CompiledSnippet both = CompileProgram(first + second);
  ASSERT_TRUE(alone.Succeeded()) << alone.run.output;
  ASSERT_TRUE(both.Succeeded()) << both.run.output;
  EXPECT_EQ(both.image.statements, alone.image.statements);
  EXPECT_EQ(both.image.globalDefs, alone.image.globalDefs);
  EXPECT_EQ(both.image.globalValues, alone.image.globalValues);
  EXPECT_EQ(both.image.functions, alone.image.functions);
  EXPECT_EQ(both.Render("f"), "Return(p, 0, 0)");
}

// An external function's record may hold 0 or the external marker after its number has
// been stored; a definition with a body that follows is still a second definition, skipped
// whole, and the external number stays.
TEST(CompilationPassTest, ASecondDefinitionAfterAnExternalOneIsSkippedWhole) {
  struct Case {
    std::string number;
    int32_t firstStatement;
  };
  // -0.4 rounds to 0. -2147483648 is exactly -2^31 as a float, so unlike 2147483647 it stays
  // within int32 and is kept as INT32_MIN.
  for (const Case& c : std::vector<Case>{{"0", 0}, {"-0.4", 0}, {"-2147483648", INT32_MIN}}) {
    SCOPED_TRACE(c.number);
    const std::string first =
        std::string(kSystem) + "REAL FUNCTION f(arg); EXTERNAL " + c.number + ";\n";
    CompiledSnippet alone = CompileProgram(first);
    // The body definition comes second, so it is the one that must leave no trace.
    CompiledSnippet both = CompileProgram(first + "REAL FUNCTION f(p : REAL); { RETURN p; }\n");
    ASSERT_TRUE(alone.Succeeded()) << alone.run.output;
    ASSERT_TRUE(both.Succeeded()) << both.run.output;
    EXPECT_EQ(both.Function("f").firstStatement, c.firstStatement);
    EXPECT_EQ(both.image.functions, alone.image.functions);
    EXPECT_EQ(both.image.statements, alone.image.statements);
    EXPECT_EQ(both.image.globalDefs, alone.image.globalDefs);
    EXPECT_EQ(both.image.globalValues, alone.image.globalValues);
  }
}

TEST(CompilationPassTest, ParametersHideGlobalsInsideTheirFunctionOnly) {
  // The function hide declares a twice and reuses the names of the globals a and rf. The global a
  // must still be the one used inside after.
  CompiledSnippet snippet =
      CompileProgram(std::string(kSystem) +
                     "VAR a : REAL; rf : REAL;\n"
                     "VOID FUNCTION hide(a : VECTOR; rf : REAL; a : REAL); { a_y = rf; a = 1; }\n"
                     "VOID FUNCTION after(); { a = 2; }\n");
  ASSERT_TRUE(snippet.Succeeded()) << snippet.run.output;
  const uint16_t frame = static_cast<uint16_t>(snippet.Function("hide").firstLocalSlot);
  // The parameters are a VECTOR (3 slots), rf (1) and the second a (1): 5 slots. The second a
  // still takes a slot even though its name stays hidden.
  EXPECT_EQ(snippet.Function("hide").localSlotCount, 5);
  const auto& statements = snippet.image.statements;
  // In the frame, the vector a is at frame with a_y at frame+1, rf is at frame+3, and the REAL a
  // is at frame+4.
  size_t hide = static_cast<size_t>(snippet.Function("hide").firstStatement);
  // a_y = rf: the parameter rf into the middle component of the parameter a.
  EXPECT_EQ(statements[hide],
            (image::StatementRecord{31, uint16_t(frame + 3), uint16_t(frame + 1), 0}));
  // The first parameter named a stays visible.
  EXPECT_EQ(statements[hide + 1].b, frame);
  size_t after = static_cast<size_t>(snippet.Function("after").firstStatement);
  // Outside hide, a names the global again, whose slot lies below the frame of hide.
  EXPECT_EQ(statements[after].b, snippet.image.GlobalDef("a").slot);
  EXPECT_LT(snippet.image.GlobalDef("a").slot, frame);
}

}  // namespace
}  // namespace treva_test
