/*
 * Pads and aligns table text by the characters a terminal shows, not by bytes. DisplayWidth counts
 * each byte that is not a UTF-8 continuation byte, so "é" counts as 1. Write measures each
 * column's widest cell across all rows, then pads each cell left or right to that width. Cells
 * beyond the alignment list are dropped.
 */
#include "viewer/text_table.h"

#include <algorithm>

namespace lenti {

size_t DisplayWidth(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Continuation bytes have 10 in their top two bits.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string PadRight(std::string_view text, size_t width) {
  std::string padded(text);
  const size_t shown = DisplayWidth(text);
  if (shown < width) padded.append(width - shown, ' ');
  return padded;
}

std::string PadLeft(std::string_view text, size_t width) {
  const size_t shown = DisplayWidth(text);
  std::string padded(shown < width ? width - shown : 0, ' ');
  padded.append(text);
  return padded;
}

void TextTable::Write(platform::Console& out) const {
  std::vector<size_t> widths(alignment_.size(), 0);
  for (const auto& row : rows_)
    for (size_t i = 0; i < row.size() && i < widths.size(); ++i)
      widths[i] = std::max(widths[i], DisplayWidth(row[i]));
  for (const auto& row : rows_) {
    std::string line;
    for (size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      if (i > 0) line += "  ";
      line +=
          alignment_[i] == Align::Left ? PadRight(row[i], widths[i]) : PadLeft(row[i], widths[i]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.WriteLine(line);
  }
}

}  // namespace lenti
