// Generated programs after a round trip (compile, decompile, compile): the inspector's
// comparison against an independent rendering of every function's statements, which also
// names slots by their definitions and temporaries by their order of first use.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "platform/file_system.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/program_generator.h"
#include "tests/support/program_runner.h"

namespace e2e {
namespace {

// The rendering of each function, by name.
std::map<std::string, std::string> FunctionsOf(const std::string& image) {
  // Each line that does not start with a blank opens a function: its name is the text before the
  // first colon, and the rest of the heading stays in that function's entry, so a change to the
  // heading also counts. Lines before any heading go under the empty name.
  std::map<std::string, std::string> functions;
  std::istringstream in(RenderStatements(image));
  std::string name;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != ' ') {
      name = line.substr(0, line.find(':'));
      functions[name] += line.substr(name.size()) + "\n";
    } else {
      functions[name] += line + "\n";
    }
  }
  return functions;
}

TEST(InspectorGenerated, RoundTripComparisonsAgreeWithTheStatements) {
  int same = 0, total = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    testing_support::GeneratorOptions options;
    options.seed = seed;
    // Sizes spread over 8 to 257 lines; seed 1 gives 8 + 7919 % 250 = 8 + 169 = 177. Every
    // twentieth seed instead asks for a large program, 1100 lines at seed 20.
    options.targetLines = 8 + static_cast<int>((seed * 7919u) % 250u);
    if (seed % 20 == 0) options.targetLines = 1000 + static_cast<int>(seed) * 5;
    platform::MemoryFileSystem files;
    for (const auto& [name, text] : testing_support::GenerateProgram(options))
      files.AddFile(name, text);
    ASSERT_EQ(testing_support::RunTrevaIn(files).exitCode, 0) << seed;
    const std::string first = *files.ReadFile("progs.dat");

    platform::MemoryFileSystem decompiled;
    decompiled.AddFile("a.dat", first);
    ASSERT_EQ(testing_support::RunSolviIn(decompiled, {"a.dat"}).exitCode, 0) << seed;
    ASSERT_EQ(testing_support::RunTrevaIn(decompiled, {"b.dat"}).exitCode, 0) << seed;
    const std::string second = *decompiled.ReadFile("b.dat");

    const testing_support::RunResult run =
        testing_support::RunLentiIn(decompiled, {"--compare", "a.dat", "b.dat"});
    ++total;
    const bool sameStatements = FunctionsOf(first) == FunctionsOf(second);
    // A function heading may open the output or any later line; the inspector must name a function
    // exactly when the independent renderings differ.
    const bool namesAFunction = run.output.find("\nFonction ") != std::string::npos ||
                                run.output.rfind("Fonction ", 0) == 0;
    EXPECT_EQ(namesAFunction, !sameStatements) << "seed " << seed << "\n" << run.output;
    // Exit code 0 goes with exactly the one-line verdict, and 1 with any other output.
    EXPECT_EQ(run.exitCode, run.output == "Même programme.\n" ? 0 : 1) << "seed " << seed;
    if (run.exitCode == 0) ++same;
  }
  // The share of same programs is only recorded and printed, never asserted.
  RecordProperty("same_program", same);
  std::cout << same << " of " << total
            << " generated programs are the same program after a round trip\n";
}

}  // namespace
}  // namespace e2e
