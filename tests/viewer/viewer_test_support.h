// Shared helpers of the inspector's tests: images compiled from sources held in memory, and
// whole inspector runs on them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/sample_sources.h"

namespace inspector_test {

using Sources = std::map<std::string, std::string>;

// A program of one file, a.qc, whose slots, statements and records the tests work out from
// the compiler's rules: system variable x (slot 28), system function f (29), the markers
// (30, 32) around the system field w (31); user globals v (33-35), s (36), o (37); function g
// (PFunc slot 38, number 1) with parameters a (39) and p (40-42), local l (43), constants 2
// (44), 5 (45) and 1 (47), temporary 46, statements 1 to 7; function f (number 2) with
// constant 3 (48), temporary 49, statements 8 to 16.
inline const std::string kSample = std::string(testing_support::kSmallSystemSection) +
                                   "VAR\n"
                                   "  v : VECTOR = [1 2 3];\n"
                                   "  s : STRING = \"a|b\";\n"
                                   "  o : OBJECT;\n"
                                   "REAL FUNCTION g(a : REAL; p : VECTOR);\n"
                                   "VAR\n"
                                   "  l : REAL;\n"
                                   "{\n"
                                   "  l = a + 2;\n"
                                   "  WHILE (l < 5) {\n"
                                   "    l = l + 1;\n"
                                   "  }\n"
                                   "  RETURN l;\n"
                                   "}\n"
                                   "VOID FUNCTION f();\n"
                                   "{\n"
                                   "  x = g(x, v);\n"
                                   "  o.w = 3;\n"
                                   "  # 2 f;\n"
                                   "  EXIT;\n"
                                   "}\n";

// The sample with every occurrence of `from` replaced by `to` (which must occur).
std::string SampleWith(const std::string& from, const std::string& to);

using testing_support::CompileToImage;

// Runs the inspector with the arguments followed by "progs.dat", which holds the image.
testing_support::RunResult Inspect(const std::string& image, std::vector<std::string> args);

// Runs "--compare a.dat b.dat" on the two images.
testing_support::RunResult Compare(const std::string& a, const std::string& b);

// Joins lines, each ended by a line feed.
std::string Lines(std::initializer_list<const char*> lines);

}  // namespace inspector_test
