// Rows of text printed in aligned columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace lenti {

enum class Align { Left, Right };

// Collects rows, then writes them with every column as wide as its widest cell, columns
// separated by two blanks, and no blanks at the end of a line.
class TextTable {
 public:
  explicit TextTable(std::vector<Align> alignment) : alignment_(std::move(alignment)) {}

  // A row of at most as many cells as there are columns.
  void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  void Write(platform::Console& out) const;

 private:
  std::vector<Align> alignment_;
  std::vector<std::vector<std::string>> rows_;
};

// The number of characters of a text on a terminal: UTF-8 continuation bytes do not count.
size_t DisplayWidth(std::string_view text);

// The text followed by blanks up to the width (a longer text is left whole).
std::string PadRight(std::string_view text, size_t width);
std::string PadLeft(std::string_view text, size_t width);

}  // namespace lenti
