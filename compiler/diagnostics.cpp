/*
 * Builds the text of source diagnostics from a file, line and column, and reads the lexer's file,
 * lines read and read position to find the place where a report points.
 */
#include "compiler/diagnostics.h"

#include <algorithm>

#include "compiler/compiler_context.h"

namespace treva {

std::string PlaceText(const SourcePlace& place) {
  // With no file name yet, the text starts at the colon, as in ":1:1".
  std::string text = place.file != nullptr ? *place.file : std::string();
  return text + ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
}

std::string ErrorLine(const SourcePlace& place, std::string_view message) {
  return PlaceText(place) + ": erreur : " + std::string(message);
}

std::string WarningLine(const SourcePlace& place, std::string_view message) {
  return PlaceText(place) + ": attention : " + std::string(message);
}

SourcePlace CurrentPlace(const CompilerContext& context) {
  const Lexer& lexer = context.lexer;
  SourcePlace place;
  place.file = lexer.CurrentSource();
  place.line = lexer.LinesReadFromFile();
  if (place.line == 0) {
    place.line = 1;
    place.column = 1;
    return place;
  }
  // The caret of a report of width w stands in column w, and in column 1 for width 0.
  place.column = std::max<int64_t>(1, static_cast<int64_t>(lexer.ReadPosition()));
  return place;
}

}  // namespace treva
