/*
 * Sorts the bytes of a line into bit masks, 16 bytes per SSE2 step, with each group's 16 bits
 * placed at its offset. ClassifyLine stops after the first group that holds a break or another
 * character, so bits past length stay zero; without SSE2 it returns empty masks.
 */
#include "compiler/line_masks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace treva {

#if defined(__SSE2__)
namespace {

// The bytes of c in [low, high]: a byte b is in [low, low + n) when b + (128 - low), as a
// signed byte, is below -128 + n.
__m128i InRange(__m128i c, char low, char high) {
  // For '0' to '9', adding 80 turns '0' into -128 and '9' into -119, both below -118, while '/'
  // becomes 127 and ':' becomes -118, both outside.
  return _mm_cmplt_epi8(_mm_add_epi8(c, _mm_set1_epi8(static_cast<char>(128 - low))),
                        _mm_set1_epi8(static_cast<char>(-128 + (high - low + 1))));
}

uint64_t Bits(__m128i mask, size_t offset) {
  // The movemask yields 16 bits, bit i set when byte i's top bit is; the shift moves them to the
  // group's place among the 64.
  return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(mask))) << offset;
}

}  // namespace

LineMasks ClassifyLine(const char* text) {
  LineMasks masks;
  for (size_t offset = 0; offset < 64; offset += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + offset));
    // Setting bit 5 folds A..Z onto a..z, so one range test finds both cases.
    const __m128i letter = InRange(_mm_or_si128(c, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i digit = InRange(c, '0', '9');
    const __m128i underscore = _mm_cmpeq_epi8(c, _mm_set1_epi8('_'));
    const __m128i slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
    const __m128i lineBreak = _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('\r')),
                                           _mm_cmpeq_epi8(c, _mm_set1_epi8('\n')));
    const __m128i blank =
        _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(c, _mm_set1_epi8(8)));
    // ( ) * + , - . /   : ; < = >   { | }   ! # &
    const __m128i punctuation =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(InRange(c, '(', '/'), InRange(c, ':', '>')),
                                  InRange(c, '{', '}')),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('!')),
                                               _mm_cmpeq_epi8(c, _mm_set1_epi8('#'))),
                                  _mm_cmpeq_epi8(c, _mm_set1_epi8('&'))));
    const __m128i known =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(letter, digit), _mm_or_si128(underscore, lineBreak)),
                     _mm_or_si128(blank, punctuation));
    masks.letters |= Bits(letter, offset);
    masks.digits |= Bits(digit, offset);
    masks.underscores |= Bits(underscore, offset);
    masks.slashes |= Bits(slash, offset);
    const uint64_t breaks = Bits(lineBreak, offset);
    // Inverting sets all 64 bits, so the mask keeps only this group's 16; a slash counts as
    // punctuation here and so is never other.
    const uint64_t others = ~Bits(known, offset) & (uint64_t{0xFFFF} << offset);
    masks.breaks |= breaks;
    masks.others |= others;
    masks.length = offset + 16;
    // Stopping after this group keeps every read within the 16 bytes the caller guarantees past
    // the ending character.
    if ((breaks | others) != 0) break;
  }
  return masks;
}

#else

LineMasks ClassifyLine(const char*) {
  return LineMasks{};
}

#endif

}  // namespace treva
