// The lines of a source text: where a line ends and where the next one begins.
#pragma once

#include <cstddef>
#include <string_view>

namespace treva {

// A line ends at a carriage return, at a line feed, or at a carriage return followed by a
// line feed; the line break belongs to no line, and a text that ends with one has no empty
// line after it.

// The position of the first carriage return or line feed of text[position, size), or size
// when there is none; it reads 16 bytes at a time while 16 bytes remain.
size_t LineBreak(const char* text, size_t position, size_t size);

// The position just after the line break at text[position] (position < size), where the
// next line begins: a carriage return followed by a line feed is one break.
inline size_t AfterLineBreak(const char* text, size_t position, size_t size) {
  if (text[position] == '\r' && position + 1 < size && text[position + 1] == '\n') ++position;
  return position + 1;
}

// Splits a text into lines by the rule above. The views point into the text, which must
// outlive them.
class SourceLines {
 public:
  SourceLines() = default;
  explicit SourceLines(std::string_view text) : text_(text) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  // The next line; only when not AtEnd.
  std::string_view Next();

 private:
  std::string_view text_;
  size_t position_ = 0;
};

}  // namespace treva
