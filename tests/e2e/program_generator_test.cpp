// The program generator: deterministic, sized by a line count, fast, covering every form,
// and valid in both of its modes.
#include "tests/support/program_generator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/e2e/e2e_support.h"

namespace e2e {
namespace {

using testing_support::CountLines;
using testing_support::GeneratedProgram;
using testing_support::GenerateProgram;
using testing_support::GeneratorOptions;

GeneratedProgram Make(uint32_t seed, int lines, bool roundTrip = true) {
  GeneratorOptions options;
  options.seed = seed;
  options.targetLines = lines;
  options.roundTrip = roundTrip;
  return GenerateProgram(options);
}

std::string AllText(const GeneratedProgram& program) {
  std::string text;
  for (const auto& [name, body] : program) text += body;
  // One line break form, for the searches below.
  text = std::regex_replace(text, std::regex("\r\n?"), "\n");
  return text;
}

TEST(ProgramGenerator, SameSeedSameProgram) {
  for (uint32_t seed : {1u, 2u, 99u}) {
    EXPECT_EQ(Make(seed, 300), Make(seed, 300));
    EXPECT_EQ(Make(seed, 300, false), Make(seed, 300, false));
  }
  EXPECT_NE(Make(1, 300), Make(2, 300));
}

TEST(ProgramGenerator, SizeFollowsTheTargetLineCount) {
  EXPECT_LE(CountLines(Make(3, 5)), 15);
  for (int target : {100, 1000, 10000, 100000}) {
    int lines = CountLines(Make(7, target));
    EXPECT_GE(lines, target * 7 / 10) << target;
    EXPECT_LE(lines, target * 13 / 10) << target;
  }
}

TEST(ProgramGenerator, HundredThousandLinesAreFast) {
  // Well under a second in an optimised build; unoptimised and sanitised builds get room.
  // GCC announces AddressSanitizer with __SANITIZE_ADDRESS__, Clang through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GENERATOR_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(GENERATOR_TEST_UNDER_ASAN)
  const double limit = 10.0;
#elif defined(NDEBUG)
  const double limit = 1.0;
#else
  const double limit = 5.0;
#endif
  auto start = std::chrono::steady_clock::now();
  GeneratedProgram program = Make(12345, 100000);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GT(CountLines(program), 70000);
  EXPECT_LT(elapsed.count(), limit);
}

TEST(ProgramGenerator, CoversEveryForm) {
  std::string text = AllText(Make(11, 3000));
  const char* const kForms[] = {
      "CODESYS [0-9]+;",
      "\nVAR\n",
      "\nFUNCTION\n",
      "\nOBJDATA\n",
      "= [0-9.-]+;",
      "= \"[^\"]*\";",
      "= \\[[0-9. -]+\\];",
      "; SYSTEM;",
      ": REAL",
      ": STRING",
      ": VECTOR",
      ": OBJECT",
      ": PFUNC",
      ": VOID",
      "\\((arg|vect)[;)]",
      "EXTERNAL -[0-9]+;",
      "REAL FUNCTION",
      "VOID FUNCTION",
      "STRING FUNCTION",
      "VECTOR FUNCTION",
      "OBJECT FUNCTION",
      "PFUNC FUNCTION",
      "\n *IF \\(",
      "\\} ELSE \\{",
      "\n *WHILE \\(",
      "\n *DO \\{",
      "\\} WHILE \\(.*\\);",
      "\n *RETURN ",
      "\n *EXIT;",
      "\n *# [0-9]+ [a-z]+[0-9]+;",
      "\n *;\n",
      " = [a-z]+[0-9]+ = ",
      "[a-z]+[0-9]+\\(\\)",
      "\\(([^(),]+, ){7}[^(),]+\\)",
      "\\.[a-z]+[0-9]+\\.[a-z]+[0-9]+",
      "\n *[a-z]+[0-9]+\\.[a-z]+[0-9]+\\(",
      "_x",
      "_y",
      "_z",
      "!\\(",
      "![a-z]",
      " \\* ",
      " / ",
      " \\+ ",
      " - ",
      " == ",
      " != ",
      " < ",
      " > ",
      " <= ",
      " >= ",
      " && ",
      " \\|\\| ",
      " & ",
      " \\| ",
      "\\[-?[0-9.]+ -?[0-9.]+ -?[0-9.]+\\]",
      "\"[^\"]*\"",
      "//",
  };
  for (const char* form : kForms)
    EXPECT_TRUE(std::regex_search(text, std::regex(form, std::regex::icase))) << form;
  // A call through a PFUNC variable: a local or parameter of that type called by name.
  std::smatch match;
  std::regex pfuncName("([a-z]+[0-9]+) : PFUNC", std::regex::icase);
  bool calledThroughVariable = false;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pfuncName);
       it != std::sregex_iterator() && !calledThroughVariable; ++it) {
    calledThroughVariable = text.find("\n  " + (*it)[1].str() + "(") != std::string::npos ||
                            text.find(" " + (*it)[1].str() + "(") != std::string::npos;
  }
  EXPECT_TRUE(calledThroughVariable);
}

// The round-trip mode uses the forms that the decompiler writes back faithfully (FALSE and
// TRUE, negations of negations, EXTERNAL numbers of 0 or more, shared code, PFUNC and VOID
// globals, reals of any digit count, long names and texts, vectors on the left of logical
// operators) and still avoids what does not come back.
TEST(ProgramGenerator, RoundTripModeUsesWhatComesBackAndAvoidsTheRest) {
  std::string all;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::string text = AllText(Make(seed, 400));
    EXPECT_FALSE(std::regex_search(text, std::regex("VAR\n *(\\{|VAR)", std::regex::icase)))
        << seed;
    // String literals hold no "|" (a line feed); comments are left out of the search.
    bool inString = false;
    std::string literal;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (inString) {
        if (c == '"') {
          EXPECT_EQ(literal.find('|'), std::string::npos) << seed << ": " << literal;
          inString = false;
        } else {
          literal += c;
        }
      } else if (c == '"') {
        inString = true;
        literal.clear();
      } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
        while (i < text.size() && text[i] != '\n') ++i;
      }
    }
    all += text;
  }
  const char* const kForms[] = {
      "\\b(FALSE|TRUE) = ",
      "[^a-z_]FALSE[^a-z_]",
      "!\\(!",
      "EXTERNAL 0;",
      "EXTERNAL 1;",
      "EXTERNAL [0-9]{7,8};",
      "EXTERNAL -[0-9]+;",
      "  [a-z]+[0-9]+ : PFUNC;",
      "  [a-z]+[0-9]+ : VOID;",
      "[0-9]+\\.[0-9]{7,}",
      "[0-9]{12,}",
      "l{64,}[0-9]+",
      "\"s{1000,}\"",
      "\\((\\[[^]]*\\]|[a-z]+[0-9]+) (&&|\\|\\||&|\\|) [^)]*\\) [-+*] ",
      "RETURN \\[",
  };
  for (const char* form : kForms)
    EXPECT_TRUE(std::regex_search(all, std::regex(form, std::regex::icase))) << form;
}

// Outside the round-trip mode the program still compiles, and decompiles.
TEST(ProgramGenerator, FreeModeProgramsCompileAndDecompile) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    GeneratedProgram program = Make(seed, 60 + static_cast<int>(seed) * 40, false);
    TempDir dir;
    std::filesystem::create_directory(dir / "src");
    std::filesystem::create_directory(dir / "out");
    WriteFiles(dir / "src", program);
    ProcessResult treva = RunTreva({dir / "image.dat"}, dir / "src");
    ASSERT_EQ(treva.exitCode, 0) << "seed " << seed << "\n" << treva.output;
    ProcessResult solvi = RunSolvi({dir / "image.dat"}, dir / "out");
    EXPECT_EQ(solvi.exitCode, 0) << "seed " << seed << "\n" << solvi.output;
  }
}

// A program of 100 000 lines fits the image format and survives the round trip.
TEST(ProgramGenerator, HundredThousandLinesRoundTrip) {
  EXPECT_TRUE(RoundTrip(Make(777, 100000)));
}

}  // namespace
}  // namespace e2e
