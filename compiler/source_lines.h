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
  explicit SourceLines(std::string_view text);

  bool AtEnd() const { return position_ >= text_.size(); }
  // The next line; only when not AtEnd.
  std::string_view Next();

 private:
  // The position of the next c at or after the current position, or the text's size.
  size_t Find(char c) const;

  std::string_view text_;
  size_t position_ = 0;
  // Positions of the next carriage return and line feed, found once and reused for the
  // lines before them, so that each character is searched only once.
  size_t nextCr_ = 0;
  size_t nextLf_ = 0;
};

}  // namespace treva
