// Turning string-block texts and reals into source text.
#pragma once

#include <cstdint>
#include <string>

namespace solvi {

class SolviContext;

// The text at a string-block offset, at most 255 characters.
std::string NameText(SolviContext& context, int32_t offset);
// Writes the text at a string-block offset to the output file, line feeds as "|".
void WriteLiteral(SolviContext& context, int32_t offset);
// Fixed-point text of a real with 0 to 6 decimals.
std::string FormatReal(float value);

}  // namespace solvi
