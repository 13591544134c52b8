// The round-trip property: sources -> image1 -> sources S1 -> image2 -> sources S2 -> image3,
// where S1 compiles, S1 equals S2 byte for byte and image2 equals image3 byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/program_generator.h"
#include "tests/support/sample_sources.h"

namespace e2e {
namespace {

TEST(ExampleRoundTrip, ExampleSurvivesTwoRoundTrips) {
  FileMap sources;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(EXAMPLES_DIR) + "/src"))
    sources[entry.path().filename().string()] = ReadFile(entry.path().string());
  ASSERT_GE(sources.size(), 3u);
  EXPECT_TRUE(RoundTrip(sources));
}

// A vector constant read where a Real is wanted comes back as its first component.
TEST(RoundTrip, VectorConstantReadAsReal) {
  FileMap sources = {{"a.qc", testing_support::SmallProgram("  x = [4 5 6];\n"
                                                            "  RETURN [1 2 3];\n")}};
  EXPECT_TRUE(RoundTrip(sources));
}

// A PFUNC system variable holds no function: it is not written back, and the system
// function list of the decompiled sources names only functions.
TEST(RoundTrip, UnusedPFuncSystemVariable) {
  FileMap sources = {{"a.qc",
                      "CODESYS 1;\n"
                      "VAR\n"
                      "  time : REAL;\n"
                      "  act : PFUNC;\n"
                      "FUNCTION\n"
                      "  main;\n"
                      "OBJDATA\n"
                      "  origin : VECTOR;\n"
                      "VOID FUNCTION main();\n"
                      "{\n"
                      "  time = 1;\n"
                      "}\n"}};
  EXPECT_TRUE(RoundTrip(sources));
}

struct GeneratedCase {
  uint32_t seed;
  int lines;
};

// How a case is named in test listings.
void PrintTo(const GeneratedCase& c, std::ostream* out) {
  *out << "seed " << c.seed << ", " << c.lines << " lines";
}

// Mostly small programs, every twentieth a larger one, and a few large ones at the end.
std::vector<GeneratedCase> Cases() {
  std::vector<GeneratedCase> cases;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    int lines = 8 + static_cast<int>((seed * 7919u) % 250u);
    if (seed % 20 == 0) lines = 1000 + static_cast<int>(seed) * 5;
    cases.push_back({seed, lines});
  }
  cases.push_back({4001, 5000});
  cases.push_back({4002, 12000});
  return cases;
}

class GeneratedRoundTrip : public testing::TestWithParam<GeneratedCase> {};

TEST_P(GeneratedRoundTrip, SurvivesTwoRoundTrips) {
  testing_support::GeneratorOptions options;
  options.seed = GetParam().seed;
  options.targetLines = GetParam().lines;
  FileMap sources = testing_support::GenerateProgram(options);
  EXPECT_TRUE(RoundTrip(sources)) << "generate_program " << options.seed << " "
                                  << options.targetLines << " DIR";
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedRoundTrip, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<GeneratedCase>& info) {
                           return "seed" + std::to_string(info.param.seed) + "_lines" +
                                  std::to_string(info.param.lines);
                         });

}  // namespace
}  // namespace e2e
