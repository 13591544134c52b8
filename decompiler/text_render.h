// Turning string-block texts and reals into source text.
#pragma once

#include <cstdint>
#include <string>

namespace solvi {

class SolviContext;

// Whether an offset designates a text: offset 0 (the empty text) or a byte of the
// string block.
bool IsTextOffset(const SolviContext& context, int32_t offset);
// Stops the run (exit code 1) with the message for a text offset outside the block.
[[noreturn]] void StopAtTextOffset(SolviContext& context, int32_t offset);

// The text at a string-block offset, at most 255 characters. An offset that designates
// no text stops the run.
std::string NameText(SolviContext& context, int32_t offset);
// Writes the text at a string-block offset to the output file, line feeds as "|". An
// offset that designates no text stops the run.
void WriteLiteral(SolviContext& context, int32_t offset);
// Fixed-point text of a real with 0 to 6 decimals.
std::string FormatReal(float value);

}  // namespace solvi
