#include "compiler/source_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/lexer.h"

namespace {

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  treva::SourceLines source(text);
  while (!source.AtEnd()) lines.emplace_back(source.Next());
  return lines;
}

TEST(SourceLines, EveryKindOfLineBreakEndsALine) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r", {"a"}},
      {"a\r\n", {"a"}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      // A line feed before a carriage return is two line breaks.
      {"a\n\r", {"a", ""}},
      {"a\n\rb", {"a", "", "b"}},
      {"x\ry\nz\r\nw", {"x", "y", "z", "w"}},
      // Other control characters belong to the line.
      {"a\tb\x0c\n\x1a", {"a\tb\x0c", "\x1a"}},
      // Breaks are searched 16 characters at a time: a pair across the 16th and 17th
      // characters, a break as the 16th, and a last line of exactly 16 characters.
      {"0123456789abcde\r\nz", {"0123456789abcde", "z"}},
      {"0123456789abcde\n0123456789abcdef", {"0123456789abcde", "0123456789abcdef"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Lines(c.text), c.lines) << testing::PrintToString(std::string(c.text));
}

TEST(SourceLines, ManyLinesOfMixedBreaks) {
  // Long stretches without one kind of break, and breaks of both kinds close together.
  std::string text;
  std::vector<std::string> expected;
  const char* breaks[] = {"\n", "\r\n", "\r", "\n", "\n", "\r\n"};
  for (int i = 0; i < 3000; ++i) {
    std::string line = std::string(static_cast<size_t>(i % 37), 'x') + std::to_string(i);
    text += line;
    text += breaks[(i / 500 + i) % 6];
    expected.push_back(line);
  }
  EXPECT_EQ(Lines(text), expected);
}

TEST(SourceLines, SplitLinesStopsAtCtrlZ) {
  EXPECT_EQ(treva::Lexer::SplitLines("a\r\nb\x1a\nc"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(treva::Lexer::SplitLines("\x1a"
                                     "a"),
            std::vector<std::string>{});
}

}  // namespace
