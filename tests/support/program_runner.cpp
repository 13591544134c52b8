#include "tests/support/program_runner.h"

#include <gtest/gtest.h>

#include <optional>

#include "compiler/treva.h"
#include "decompiler/solvi.h"
#include "viewer/lenti.h"

namespace testing_support {

RunResult RunTrevaIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args) {
  return testing_platform::RunInMemory(treva::RunTreva, files, args);
}

RunResult RunSolviIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args) {
  return testing_platform::RunInMemory(solvi::RunSolvi, files, args);
}

RunResult RunLentiIn(platform::MemoryFileSystem& files, const std::vector<std::string>& args) {
  return testing_platform::RunInMemory(lenti::RunLenti, files, args);
}

std::string CompileToImage(const std::map<std::string, std::string>& sources) {
  platform::MemoryFileSystem files;
  for (const auto& [name, text] : sources) files.AddFile(name, text);
  const RunResult result = RunTrevaIn(files);
  // On failure only the first 2000 characters of the compiler's output are reported.
  EXPECT_EQ(result.exitCode, 0) << result.output.substr(0, 2000);
  std::optional<std::string> image = files.ReadFile("progs.dat");
  EXPECT_TRUE(image.has_value());
  return image.value_or(std::string());
}

}  // namespace testing_support
