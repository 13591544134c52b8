// Comparisons of the sample program with edited versions of it; the expected differences
// are worked out from the compiler's rules and the matching rule of the comparison.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/viewer/viewer_test_support.h"

namespace inspector_test {
namespace {

// One edit of the sample: a test name, the sources of image B, and the comparison's whole expected
// output.
struct CompareCase {
  const char* name;
  Sources b;  // compared with the sample
  std::string output;
};

// Lets gtest print a failing case by its name.
void PrintTo(const CompareCase& c, std::ostream* out) {
  *out << c.name;
}

// The last line of every output that reports a difference.
const char* const kDifferent = "Programmes différents.";

// Image A is always the unedited sample; each case's B is the sample with one edit.
std::vector<CompareCase> Cases() {
  const std::string sample = kSample;
  // The position where f's header starts. Splitting the text there moves f ahead of g, or puts f
  // and what follows into b.qc.
  const size_t fStart = sample.find("VOID FUNCTION f");
  // Moving globals or functions changes slots, numbers and positions but not the verdict. A
  // changed constant in g shows at offset +0, which is statement 1. In AddedStatement, f holds
  // statements 8 to 16 in A, nine in all; the added one makes ten, and the first difference is at
  // +6, statement 8 + 6 = 14. Changing the third vector component also reports v_z.
  // RenamedParameter reports only names and frame, since frame slots compare by place.
  return {
      {"Identical", {{"a.qc", kSample}}, Lines({"Même programme."})},
      // Other slots for the globals and for everything after them.
      {"GlobalsInAnotherOrder",
       {{"a.qc", SampleWith("  v : VECTOR = [1 2 3];\n  s : STRING = \"a|b\";\n  o : OBJECT;\n",
                            "  o : OBJECT;\n  s : STRING = \"a|b\";\n  v : VECTOR = [1 2 3];\n")}},
       Lines({"Même programme."})},
      // Other function numbers and statement positions.
      {"FunctionsInAnotherOrder",
       {{"a.qc", sample.substr(0, sample.find("REAL FUNCTION g")) + sample.substr(fStart) +
                     sample.substr(sample.find("REAL FUNCTION g"),
                                   fStart - sample.find("REAL FUNCTION g"))}},
       Lines({"Même programme."})},
      // Every later slot moves by one, temporaries included.
      {"OneMoreGlobal",
       {{"a.qc", SampleWith("  o : OBJECT;\n", "  o : OBJECT;\n  y : REAL;\n")}},
       Lines({"Globale seulement dans B : y Real = 0", kDifferent})},
      {"EditedConstant",
       {{"a.qc", SampleWith("l = a + 2;", "l = a + 3;")}},
       Lines({"Fonction g (a.qc) :", "  première différence à la position +0 :",
              "  A   1  AddReal             a, 2, l", "  B   1  AddReal             a, 3, l",
              kDifferent})},
      {"AddedStatement",
       {{"a.qc", SampleWith("  o.w = 3;\n", "  o.w = 3;\n  x = 1;\n")}},
       Lines({"Fonction f (a.qc) :", "  instructions : 9 dans A, 10 dans B",
              "  première différence à la position +6 :", "  A  14  Sharp               2, f",
              "  B  14  StoreReal           1, x", kDifferent})},
      {"RenamedGlobal",
       {{"a.qc",
         SampleWith("o.w", "obj.w").replace(sample.find("  o : OBJECT"), 12, "  obj : OBJECT")}},
       Lines({"Globale seulement dans A : o Object = 0",
              "Globale seulement dans B : obj Object = 0", "Fonction f (a.qc) :",
              "  première différence à la position +4 :", "  A  12  FieldAddress        o, w, t49",
              "  B  12  FieldAddress        obj, w, t49", kDifferent})},
      {"InitialValue",
       {{"a.qc", SampleWith("[1 2 3]", "[1 2 4]")}},
       Lines({"Globale v : Vector = [1 2 3] dans A, Vector = [1 2 4] dans B",
              "Globale v_z : Real = 3 dans A, Real = 4 dans B", kDifferent})},
      {"SystemFlag",
       {{"a.qc", SampleWith("  o : OBJECT;\n", "  o : OBJECT; SYSTEM;\n")}},
       Lines({"Globale o : Object = 0 dans A, Object système = 0 dans B", kDifferent})},
      // Frame slots compare by their place in the frame: the statements are the same.
      {"RenamedParameter",
       {{"a.qc", SampleWith("a : REAL; p", "b : REAL; p")
                     .replace(sample.find("l = a + 2"), 9, "l = b + 2")}},
       Lines({"Fonction g (a.qc) :", "  paramètres : a (1), p (3) dans A, b (1), p (3) dans B",
              "  cadre : a Real, p Vector, p_y Real, p_z Real, l Real dans A, b Real, p Vector, "
              "p_y Real, p_z Real, l Real dans B",
              kDifferent})},
      {"FunctionOnlyInB",
       {{"a.qc", sample + "VOID FUNCTION h();\n{\n}\n"}},
       Lines({"Fonction seulement dans B : h (a.qc)", kDifferent})},
      {"UserField",
       {{"a.qc", SampleWith("REAL FUNCTION g", "OBJDATA\n  u : STRING;\nREAL FUNCTION g")}},
       Lines({"Emplacements de champ par objet : 1 dans A, 2 dans B",
              "Champ seulement dans B : u String", kDifferent})},
      {"Codesys",
       {{"a.qc", SampleWith("CODESYS 1;", "CODESYS 2;")}},
       Lines({"CODESYS : 1 dans A, 2 dans B", kDifferent})},
      {"SourceFile",
       {{"a.qc", sample.substr(0, fStart)}, {"b.qc", sample.substr(fStart)}},
       Lines({"Fonction f (a.qc) :", "  fichier source : a.qc dans A, b.qc dans B", kDifferent})},
  };
}

// Runs NamesTheDifferences once for each case from Cases().
class Comparison : public testing::TestWithParam<CompareCase> {};

TEST_P(Comparison, NamesTheDifferences) {
  const CompareCase& c = GetParam();
  // Compiles the sample as A and the case's sources as B, then compares them.
  const testing_support::RunResult result =
      Compare(CompileToImage({{"a.qc", kSample}}), CompileToImage(c.b));
  EXPECT_EQ(result.output, c.output);
  // The exit code is 0 only when the images are reported the same, and 1 for any difference.
  EXPECT_EQ(result.exitCode, c.output == Lines({"Même programme."}) ? 0 : 1);
  EXPECT_EQ(result.errors, "");
}

// Test names come from the case names, so each must be unique and made of letters, digits or
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Edits, Comparison, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CompareCase>& info) {
                           return std::string(info.param.name);
                         });

// A field, or an external function, that changes between the images.
TEST(ComparisonOfKinds, FieldTypeAndExternalNumber) {
  // A and B differ only in the type of field u and in the number of external function e.
  const std::string a = SampleWith("REAL FUNCTION g", "OBJDATA\n  u : REAL;\nREAL FUNCTION g") +
                        "VOID FUNCTION e(arg); EXTERNAL -1;\n";
  const std::string b = SampleWith("REAL FUNCTION g", "OBJDATA\n  u : STRING;\nREAL FUNCTION g") +
                        "VOID FUNCTION e(arg); EXTERNAL -2;\n";
  const testing_support::RunResult result =
      Compare(CompileToImage({{"a.qc", a}}), CompileToImage({{"a.qc", b}}));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, Lines({"Champ u : Real dans A, String dans B", "Fonction e (a.qc) :",
                                  "  sorte : externe -1 dans A, externe -2 dans B", kDifferent}));
}

}  // namespace
}  // namespace inspector_test
