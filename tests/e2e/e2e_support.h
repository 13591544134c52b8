// Running the built programs as a user would, in fresh directories, and looking at what
// they leave behind.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

// A fresh directory under /tmp, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct ProcessResult {
  int exitCode = -1;   // the exit code, or -1 when the program did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs a program with the given arguments, with its working directory set to dir.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir);
ProcessResult RunTreva(const std::vector<std::string>& args, const std::string& dir);
ProcessResult RunSolvi(const std::vector<std::string>& args, const std::string& dir);
ProcessResult RunLenti(const std::vector<std::string>& args, const std::string& dir);

using FileMap = std::map<std::string, std::string>;

void WriteFiles(const std::string& dir, const FileMap& files);
// Every regular file of a directory, by name.
FileMap ReadFiles(const std::string& dir);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// The statements of every function of an image, one function after the other:
//   "name:" on a line, then one line per statement such as "  AddReal(x, t1, y)", as
// testing_support::RenderFunction writes them. External functions print as
// "name: external -5".
std::string RenderStatements(const std::string& image);

// One trip: sources -> image1 -> decompiled sources -> image2. `failure` names the step
// that failed, with its output; empty when every run succeeded.
struct Trip {
  std::string failure;
  std::string image1;
  FileMap decompiled;
  std::string image2;
};
Trip CompileDecompileCompile(const FileMap& sources);

// The whole round trip: sources -> image1 -> sources S1 -> image2 -> sources S2 -> image3.
// Succeeds when every run succeeds, S1 equals S2 file for file and byte for byte, and
// image2 equals image3 byte for byte. A failure names the step and the first difference.
testing::AssertionResult RoundTrip(const FileMap& sources);

// The console text with the memory figure of the decompiler replaced by "N".
std::string MaskMemoryFigure(const std::string& output);

}  // namespace e2e
