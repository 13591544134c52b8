/*
 * Runs the inspector on images placed in a fresh in-memory file system under fixed names, and
 * builds the texts the tests compare against. SampleWith rewrites the sample source, and Lines
 * joins expected output lines.
 */
#include "tests/viewer/viewer_test_support.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/support/program_runner.h"

namespace inspector_test {

testing_support::RunResult Inspect(const std::string& image, std::vector<std::string> args) {
  platform::MemoryFileSystem files;
  files.AddFile("progs.dat", image);
  args.push_back("progs.dat");
  return testing_support::RunLentiIn(files, args);
}

testing_support::RunResult Compare(const std::string& a, const std::string& b) {
  platform::MemoryFileSystem files;
  files.AddFile("a.dat", a);
  files.AddFile("b.dat", b);
  return testing_support::RunLentiIn(files, {"--compare", "a.dat", "b.dat"});
}

std::string SampleWith(const std::string& from, const std::string& to) {
  std::string text = kSample;
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  while (at != std::string::npos) {
    text.replace(at, from.size(), to);
    // Searching resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again and the loop ends.
    at = text.find(from, at + to.size());
  }
  return text;
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  return text;
}

}  // namespace inspector_test
