// Generates valid programs of the source language, for round-trip and load tests.
//
// A seed always gives the same program on every machine: choices come from the raw output
// of std::mt19937, whose sequence the language standard fixes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace testing_support {

struct GeneratorOptions {
  uint32_t seed = 1;
  // Approximate number of source lines of the whole program (a few to 100 000).
  int targetLines = 200;
  // Keep to what the decompiler writes back in a form that compiles again into the same
  // image: each function's result used with one type only and a REAL function's returned
  // values of type REAL (no first component of a vector, no logical operator on a vector),
  // a declaration in every local VAR group, no double quote or "|" in strings, no vector
  // literal where a real is read, a FUNCTION that an EXTERNAL 1 shares without parameters
  // or locals. Without it the program still compiles, but uses those forms too.
  bool roundTrip = true;
};

// A generated program: file name -> file text. The system section is in the file whose
// name sorts first.
using GeneratedProgram = std::map<std::string, std::string>;

GeneratedProgram GenerateProgram(const GeneratorOptions& options);

// Number of lines of all files of a program.
int CountLines(const GeneratedProgram& program);

}  // namespace testing_support
