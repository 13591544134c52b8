// Small sources that many tests start from.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// The smallest system section: one system variable x (REAL), one system function f and
// one system field w (REAL).
inline constexpr std::string_view kSmallSystemSection =
    "CODESYS 1;\n"
    "VAR\n"
    "  x : REAL;\n"
    "FUNCTION\n"
    "  f;\n"
    "OBJDATA\n"
    "  w : REAL;\n";

// The number of lines of a text whose every line ends with a line feed.
constexpr int LineCount(std::string_view text) {
  int count = 0;
  for (char c : text) count += c == '\n' ? 1 : 0;
  return count;
}

// The small system section, then the header of f with the given return type and "{".
inline std::string SmallProgramHead(std::string_view returnType = "VOID") {
  return std::string(kSmallSystemSection) + std::string(returnType) + " FUNCTION f();\n{\n";
}

// A whole program: the small system section and f, whose body holds the given lines.
inline std::string SmallProgram(std::string_view body, std::string_view returnType = "VOID") {
  return SmallProgramHead(returnType) + std::string(body) + "}\n";
}

}  // namespace testing_support
