// Turning string-block texts and reals into source text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace solvi {

class SolviContext;

// Whether an offset designates a text: offset 0 (the empty text) or a byte of the
// string block.
bool IsTextOffset(const SolviContext& context, int32_t offset);
// Stops the run (exit code 1) with the message for a text offset outside the block.
[[noreturn]] void StopAtTextOffset(SolviContext& context, int32_t offset);

// Whether the text at a string-block offset is exactly `text`, without any message; an
// offset outside the block holds no text.
bool TextEquals(const SolviContext& context, int32_t offset, std::string_view text);

// The text at a string-block offset, up to its zero byte whatever its length. A text that
// runs to the end of the block (a damaged image) is reported on the console. An offset that
// designates no text stops the run.
std::string NameText(SolviContext& context, int32_t offset);
// The same text as a view into the loaded string block, without a copy.
std::string_view NameView(SolviContext& context, int32_t offset);
// Writes the text at a string-block offset, whole, to the output file, line feeds as "|".
// An offset that designates no text stops the run.
void WriteLiteral(SolviContext& context, int32_t offset);
// Text of a real that the compiler reads back as the same float (-0 included): the
// fixed-point text with 0 to 6 decimals when it reads back, else the text with the fewest
// decimals that does (see ReadBackRealText), else (a NaN) the fixed-point text.
std::string FormatReal(float value);
// The same, kept per float in the run's context, so each distinct float is worked out once.
const std::string& FormatReal(SolviContext& context, float value);

}  // namespace solvi
