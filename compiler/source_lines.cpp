/*
 * Finds line breaks with a 16-byte SSE2 scan and a byte loop for the rest, and SourceLines::Next
 * uses that position to cut each line and step past its break.
 */
#include "compiler/source_lines.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace treva {

size_t LineBreak(const char* text, size_t position, size_t size) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; position + 16 <= size; position += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + position));
    const unsigned breaks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(c, cr), _mm_cmpeq_epi8(c, lf))));
    // The lowest set bit is the first break in the group.
    if (breaks != 0) return position + static_cast<size_t>(std::countr_zero(breaks));
  }
#endif
  while (position < size && text[position] != '\r' && text[position] != '\n') ++position;
  return position;
}

std::string_view SourceLines::Next() {
  const size_t end = LineBreak(text_.data(), position_, text_.size());
  std::string_view line = text_.substr(position_, end - position_);
  // With no break left, position_ stays at the size so AtEnd holds; for a, CR, LF, b the break is
  // at 1 and the next line starts at 3.
  position_ = end < text_.size() ? AfterLineBreak(text_.data(), end, text_.size()) : end;
  return line;
}

}  // namespace treva
