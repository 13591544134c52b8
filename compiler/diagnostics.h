// Source diagnostics on standard error, in the form that editors and build tools jump to:
// "FILE:LINE:COLUMN: erreur : MESSAGE" and "FILE:LINE:COLUMN: attention : MESSAGE".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace treva {

class CompilerContext;

// A place in a source file: its name as found in the directory, a line counted from 1
// and a column counted from 1. The name is the one in the run's source list (null, for no
// name, before the first file is opened), so that a place is taken without copying it;
// the place is valid as long as the compiler context.
struct SourcePlace {
  const std::string* file = nullptr;
  int64_t line = 0;
  int64_t column = 0;
};

// "FILE:LINE:COLUMN".
std::string PlaceText(const SourcePlace& place);

// "FILE:LINE:COLUMN: erreur : MESSAGE".
std::string ErrorLine(const SourcePlace& place, std::string_view message);
// "FILE:LINE:COLUMN: attention : MESSAGE".
std::string WarningLine(const SourcePlace& place, std::string_view message);

// Where the lexer stands, as an error report there shows it: the column of its caret.
// Past the end of the input, the last file and its last line; in a file that could not be
// read or holds no line, its line 1 and column 1.
SourcePlace CurrentPlace(const CompilerContext& context);

}  // namespace treva
