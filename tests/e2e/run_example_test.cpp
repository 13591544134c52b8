// examples/run-example.sh finds the built programs from any working directory: by default in
// "build" at the top of the source tree, otherwise in the directory given, a relative one
// being taken from the working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kDone = "== Done: the example compiles, decompiles and compiles again\n";

// A copy of the source tree as the script sees it: examples/run-example.sh, examples/src and,
// when `built`, the programs at build/compiler/treva and build/decompiler/solvi.
struct SourceTree {
  TempDir root;
  TempDir elsewhere;

  explicit SourceTree(bool built) {
    fs::create_directories(root / "examples");
    fs::copy(std::string(EXAMPLES_DIR) + "/run-example.sh", root / "examples/run-example.sh");
    fs::copy(std::string(EXAMPLES_DIR) + "/src", root / "examples/src");
    if (built) {
      fs::create_directories(root / "build/compiler");
      fs::create_directories(root / "build/decompiler");
      fs::create_symlink(TREVA_PATH, root / "build/compiler/treva");
      fs::create_symlink(SOLVI_PATH, root / "build/decompiler/solvi");
    }
  }
  std::string Script() const { return root / "examples/run-example.sh"; }
};

struct Case {
  const char* name;
  const char* workingDir;  // "root", "examples" or "elsewhere"
  std::vector<std::string> args;
};

std::string WorkingDir(const SourceTree& tree, const std::string& which) {
  if (which == "root") return tree.root.path();
  if (which == "examples") return tree.root / "examples";
  return tree.elsewhere.path();
}

TEST(RunExample, FindsTheBuildFromAnyDirectory) {
  SourceTree tree(true);
  const std::string absoluteBuild = tree.root / "build";
  const Case cases[] = {
      {"default, from the top of the tree", "root", {}},
      {"default, from examples/", "examples", {}},
      {"default, from another directory", "elsewhere", {}},
      {"relative build directory, from the top", "root", {"build"}},
      {"relative build directory, from examples/", "examples", {"../build"}},
      {"absolute build directory, from another directory", "elsewhere", {absoluteBuild}},
  };
  for (const Case& c : cases) {
    ProcessResult run = RunProgram(tree.Script(), c.args, WorkingDir(tree, c.workingDir));
    EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
    ASSERT_GE(run.output.size(), kDone.size()) << c.name;
    EXPECT_EQ(run.output.substr(run.output.size() - kDone.size()), kDone) << c.name;
  }
}

TEST(RunExample, MissingBuildNamesThePathItLookedAt) {
  SourceTree tree(false);
  struct MissingCase {
    Case run;
    std::string lookedAt;
  };
  const MissingCase cases[] = {
      {{"default", "elsewhere", {}}, tree.root / "build"},
      {{"relative build directory", "examples", {"../build"}}, tree.root / "examples/../build"},
  };
  for (const MissingCase& c : cases) {
    ProcessResult run = RunProgram(tree.Script(), c.run.args, WorkingDir(tree, c.run.workingDir));
    EXPECT_EQ(run.exitCode, 2) << c.run.name;
    const std::string expected =
        "Program not found: " + c.lookedAt + "/compiler/treva (build the project first)\n";
    EXPECT_EQ(run.errors, expected) << c.run.name;  // the script says it on standard error
  }
}

}  // namespace
}  // namespace e2e
