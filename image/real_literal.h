// How a real literal of the source language is read: digit by digit, each step computed in
// 80-bit extended precision and rounded to a 32-bit float. The compiler reads its literals
// with it, and the decompiler checks with it that the texts it writes read back.
#pragma once

#include <cstddef>
#include <string_view>

namespace image {

// One whole-part digit: the value read so far times ten, plus the digit.
float AddWholeDigit(float value, int digit);
// The scale of the next decimal: a tenth of the previous one (1 before the first decimal).
float NextDecimalScale(float scale);
// One decimal: the digit times its scale, plus the value read so far.
float AddDecimal(float value, float scale, int digit);

// Reads the digits of a literal from text[position] on: the whole digits, then "." and the
// decimals when a "." follows. No sign: the caller negates the value for a leading "-".
// Advances position past what it read; reads 0 when no digit stands there.
float ReadUnsignedReal(std::string_view text, size_t& position);
// Where the literal that ReadUnsignedReal would read from text[position] on ends, without
// computing its value: for a reader that passes literals over.
size_t UnsignedRealEnd(std::string_view text, size_t position);

// The value of a whole literal text: an optional "-", then ReadUnsignedReal. Whether the
// text was read to its end is given in `complete`.
float ReadRealText(std::string_view text, bool* complete = nullptr);

}  // namespace image
