// Writes the image file and its block report.
#pragma once

#include <string>

namespace treva {

class CompilerContext;

// Writes the image to path; returns false (after the report and the error line) when
// the file could not be written.
bool WriteImage(CompilerContext& context, const std::string& path);

}  // namespace treva
