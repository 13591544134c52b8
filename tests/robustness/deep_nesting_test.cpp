// Deep nesting: sources with thousands of nested parentheses, calls and blocks, and images
// whose expressions or blocks nest as deep as the slots and jump distances allow. Every
// case runs in a child process, so that a stack overflow fails that case alone and is
// reported as the signal that ended the child.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "image/opcode.h"
#include "image/records.h"
#include "image/value_type.h"
#include "tests/robustness/robustness_support.h"
#include "tests/support/image_builder.h"
#include "tests/support/program_runner.h"
#include "tests/support/sample_sources.h"

namespace robustness {
namespace {

using image::Opcode;
using image::ValueType;

// Evaluates the check in a child process; the child exits with 0 when it holds, and with 2
// after printing the reason otherwise.
#define EXPECT_HOLDS_IN_CHILD(check)                               \
  EXPECT_EXIT(                                                     \
      {                                                            \
        testing::AssertionResult holds = (check);                  \
        if (!holds) std::fprintf(stderr, "%s\n", holds.message()); \
        std::fflush(stderr);                                       \
        std::_Exit(holds ? 0 : 2);                                 \
      },                                                           \
      testing::ExitedWithCode(0), "")

const std::string kHead = testing_support::SmallProgramHead("REAL");

std::string Repeat(const std::string& text, int times) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

enum class Nesting { Parentheses, Calls, Negations, Assignments, Ifs, IfElses, Whiles, Dos, Sum };

std::string NestedSource(Nesting nesting, int depth) {
  std::string body;
  switch (nesting) {
    case Nesting::Parentheses:
      body = "  x = " + Repeat("(", depth) + "1" + Repeat(")", depth) + ";\n";
      break;
    case Nesting::Calls:
      body = "  x = " + Repeat("f(", depth) + Repeat(")", depth) + ";\n";
      break;
    case Nesting::Negations:
      body = "  x = " + Repeat("!(", depth) + "x" + Repeat(")", depth) + ";\n";
      break;
    case Nesting::Assignments:
      body = "  " + Repeat("x = ", depth) + "1;\n";
      break;
    case Nesting::Ifs:
      body = Repeat("  IF (x) {\n", depth) + "  x = 1;\n" + Repeat("  }\n", depth);
      break;
    case Nesting::IfElses:
      body = Repeat("  IF (x) { x = 2; } ELSE {\n", depth) + "  x = 1;\n" + Repeat("  }\n", depth);
      break;
    case Nesting::Whiles:
      body = Repeat("  WHILE (x) {\n", depth) + "  x = 1;\n" + Repeat("  }\n", depth);
      break;
    case Nesting::Dos:
      body = Repeat("  DO {\n", depth) + "  x = 1;\n" + Repeat("  } WHILE (x);\n", depth);
      break;
    case Nesting::Sum:
      body = "  x = x" + Repeat(" + x", depth) + ";\n";
      break;
  }
  return kHead + body + "}\n";
}

struct DeepSource {
  const char* name;
  Nesting nesting;
  int depth;
};

void PrintTo(const DeepSource& source, std::ostream* out) {
  *out << source.name << ", " << source.depth << " levels";
}

// Hundreds of levels: the program is sound, compiles, and its image decompiles.
constexpr DeepSource kCompilingSources[] = {
    {"Parentheses500", Nesting::Parentheses, 500},
    {"Calls500", Nesting::Calls, 500},
    {"Negations500", Nesting::Negations, 500},
    {"Assignments500", Nesting::Assignments, 500},
    {"Ifs500", Nesting::Ifs, 500},
    {"IfElses500", Nesting::IfElses, 500},
    {"Whiles500", Nesting::Whiles, 500},
    {"Dos500", Nesting::Dos, 500},
    {"Sum3000", Nesting::Sum, 3000},
};

testing::AssertionResult CompilesAndDecompiles(const std::string& source, const std::string& what,
                                               bool mustCompile) {
  std::string image;
  testing::AssertionResult compiled = CompilesSafely({{"a.qc", source}}, what, &image);
  if (!compiled) return compiled;
  if (image.empty())
    return mustCompile ? testing::AssertionFailure() << what << ": not compiled"
                       : testing::AssertionSuccess();
  return DecompilesSafely(image, what + " (decompiling its image)");
}

class DeepSourceTest : public testing::TestWithParam<DeepSource> {};

TEST_P(DeepSourceTest, CompilesAndDecompiles) {
  const DeepSource& c = GetParam();
  EXPECT_HOLDS_IN_CHILD(CompilesAndDecompiles(NestedSource(c.nesting, c.depth), c.name, true));
}

INSTANTIATE_TEST_SUITE_P(Nesting, DeepSourceTest, testing::ValuesIn(kCompilingSources),
                         [](const testing::TestParamInfo<DeepSource>& info) {
                           return std::string(info.param.name);
                         });

// A few thousand levels and far more than any program needs: the compiler may refuse the
// program, but with its error report and exit code 1, not with a crash; an image that it
// makes decompiles. When these were written, the compiler parsed expressions recursively
// and ended on a stack overflow (SIGSEGV) from about 11 000 nested calls, 16 000 nested
// parentheses or negations and 47 000 chained assignments on an 8 MiB stack (about 4 800,
// 6 700 and 21 000 under AddressSanitizer). 40 000 nested blocks are refused with
// "Saut trop long" once the outer jump is known.
constexpr DeepSource kExtremeSources[] = {
    {"Parentheses3000", Nesting::Parentheses, 3000},
    {"Calls3000", Nesting::Calls, 3000},
    {"Ifs3000", Nesting::Ifs, 3000},
    {"IfElses3000", Nesting::IfElses, 3000},
    {"Whiles3000", Nesting::Whiles, 3000},
    {"Dos3000", Nesting::Dos, 3000},
    {"Parentheses20000", Nesting::Parentheses, 20000},
    {"Calls20000", Nesting::Calls, 20000},
    {"Negations20000", Nesting::Negations, 20000},
    {"Assignments100000", Nesting::Assignments, 100000},
    {"Ifs40000", Nesting::Ifs, 40000},
};

class ExtremeSourceTest : public testing::TestWithParam<DeepSource> {};

TEST_P(ExtremeSourceTest, CompilerEndsCleanly) {
  const DeepSource& c = GetParam();
  EXPECT_HOLDS_IN_CHILD(CompilesAndDecompiles(NestedSource(c.nesting, c.depth), c.name, false));
}

INSTANTIATE_TEST_SUITE_P(Nesting, ExtremeSourceTest, testing::ValuesIn(kExtremeSources),
                         [](const testing::TestParamInfo<DeepSource>& info) {
                           return std::string(info.param.name);
                         });

// Programs beyond what the image can hold are refused with the message that names the
// limit, not written as an image whose slots or jumps have wrapped around.
testing::AssertionResult RefusedWith(const std::string& source, const std::string& message) {
  platform::MemoryFileSystem files;
  files.AddFile("a.qc", source);
  testing_support::RunResult result = testing_support::RunTrevaIn(files);
  if (result.exitCode != 1 || files.Exists("progs.dat"))
    return testing::AssertionFailure() << "exit code " << result.exitCode;
  testing::AssertionResult report = EndsWithErrorReport(result.output);
  if (!report) return report;
  if (result.output.find(" : " + message) == std::string::npos)
    return testing::AssertionFailure()
           << "no \"" << message << "\" in " << Printable(result.output);
  return testing::AssertionSuccess();
}

TEST(ImageLimits, SumNeedingMoreThan65536Slots) {
  EXPECT_HOLDS_IN_CHILD(
      RefusedWith(NestedSource(Nesting::Sum, 70000), "Trop de variables globales"));
}

TEST(ImageLimits, BlockLongerThanAJumpReaches) {
  EXPECT_HOLDS_IN_CHILD(RefusedWith(
      kHead + "  IF (x) {\n" + Repeat("  x = 1 * 2;\n", 40000) + "  }\n}\n", "Saut trop long"));
}

// An image with one function f in "a.qc" that works on the Real global x and the constant 1.
struct ChainImage {
  testing_support::ImageBuilder builder;
  uint16_t x = 0;
  uint16_t one = 0;

  ChainImage() {
    x = builder.AddSlot();
    builder.Define(x, ValueType::Real, "x");
    one = builder.AddRealSlot(1);
    builder.Define(one, ValueType::Real, "IMMEDIATE");
    image::FunctionRecord f;
    f.firstStatement = static_cast<int32_t>(builder.statements.size());
    f.nameOffset = builder.AddString("f");
    f.sourceFileOffset = builder.AddString("a.qc");
    f.firstLocalSlot = static_cast<int32_t>(builder.globals.size());
    builder.functions.push_back(f);
  }

  // x = ((x + 1) + 1) + ...: each sum goes to a temporary of its own, so the expression
  // nests `depth` levels deep.
  std::string Sum(int depth) {
    uint16_t previous = x;
    for (int i = 0; i < depth; ++i) {
      uint16_t temporary = builder.AddSlot();
      builder.Emit(Opcode::AddReal, previous, one, temporary);
      previous = temporary;
    }
    builder.Emit(Opcode::StoreReal, previous, x);
    builder.Emit(Opcode::EndFunction);
    return builder.Build();
  }

  // x = !!...!x, one temporary per negation.
  std::string Negations(int depth) {
    uint16_t previous = x;
    for (int i = 0; i < depth; ++i) {
      uint16_t temporary = builder.AddSlot();
      builder.Emit(Opcode::NotReal, previous, 0, temporary);
      previous = temporary;
    }
    builder.Emit(Opcode::StoreReal, previous, x);
    builder.Emit(Opcode::EndFunction);
    return builder.Build();
  }

  // `depth` if blocks, each inside the previous one, all ending after one assignment.
  std::string Ifs(int depth) {
    for (int i = 0; i < depth; ++i)
      builder.Emit(Opcode::JumpIfNot, x, static_cast<uint16_t>(depth + 1 - i));
    builder.Emit(Opcode::StoreReal, one, x);
    builder.Emit(Opcode::EndFunction);
    return builder.Build();
  }
};

TEST(DeepImage, NestedIfBlocksDecompile) {
  EXPECT_HOLDS_IN_CHILD(DecompilesSafely(ChainImage().Ifs(3000), "3000 nested if blocks"));
}

TEST(DeepImage, SumOfThreeThousandTermsDecompiles) {
  EXPECT_HOLDS_IN_CHILD(DecompilesSafely(ChainImage().Sum(3000), "sum of 3000 terms"));
}

// As deep as the 65 536 slots allow: printing such an expression must not overflow the
// stack. (A printer that walks expressions recursively did so from about 46 000 levels.)
TEST(DeepImage, SumAsDeepAsTheSlotsAllow) {
  EXPECT_HOLDS_IN_CHILD(DecompilesSafely(ChainImage().Sum(65000), "sum of 65000 terms"));
}

TEST(DeepImage, NegationsAsDeepAsTheSlotsAllow) {
  EXPECT_HOLDS_IN_CHILD(DecompilesSafely(ChainImage().Negations(65000), "65000 negations"));
}

}  // namespace
}  // namespace robustness
