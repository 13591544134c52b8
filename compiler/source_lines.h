// The lines of a source text, taken one after the other without copying them.
#pragma once

#include <cstddef>
#include <string_view>

namespace treva {

// Splits a text into lines: a line ends at a carriage return, at a line feed, or at a
// carriage return followed by a line feed; the line break belongs to no line, and a text
// that ends with one has no empty line after it. The views point into the text, which
// must outlive them.
class SourceLines {
 public:
  SourceLines() = default;
  explicit SourceLines(std::string_view text) : text_(text) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  // The next line; only when not AtEnd. Its break is searched from its first character, so
  // that the text is read once, just before the lexer reads the line.
  std::string_view Next();

 private:
  std::string_view text_;
  size_t position_ = 0;
};

}  // namespace treva
