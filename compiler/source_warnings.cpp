/*
 * Records the first definition met for each function and writes warnings to the error output for
 * passed-over second definitions and for calls whose argument count differs from a function body's
 * parameter count. A function's definitionNumber is its index in definitions_ plus one, so
 * FunctionDefined must run before the other two can find a definition's place.
 */
#include "compiler/source_warnings.h"

#include "compiler/symbols.h"

namespace treva {
namespace {

// "1 argument", "3 arguments": a count with its noun, plural from 2 on.
std::string Counted(int count, std::string_view noun) {
  // Counts of 0 and 1 stay singular.
  return std::to_string(count) + " " + std::string(noun) + (count >= 2 ? "s" : "");
}

}  // namespace

void SourceWarnings::FunctionDefined(FunctionSymbol& function, const SourcePlace& place,
                                     bool external) {
  // Only the first definition is kept; later calls for the same function change nothing.
  if (function.definitionNumber != 0) return;
  definitions_.push_back(Definition{place, external});
  // The size after the push is the new index plus one, leaving 0 to mean no definition.
  function.definitionNumber = static_cast<uint32_t>(definitions_.size());
}

const SourceWarnings::Definition* SourceWarnings::DefinitionOf(
    const FunctionSymbol& function) const {
  return function.definitionNumber == 0 ? nullptr : &definitions_[function.definitionNumber - 1];
}

void SourceWarnings::SecondDefinitionPassedOver(const FunctionSymbol& function,
                                                const SourcePlace& place) {
  std::string message = "Deuxième définition de la fonction \"" + function.name + "\" ignorée";
  // Without a recorded first definition the warning names no place.
  if (const Definition* first = DefinitionOf(function))
    message += " ; la première, seule compilée, est en " + PlaceText(first->place);
  errors_.Line(WarningLine(place, message));
}

void SourceWarnings::CallCompiled(const FunctionSymbol& function, int arguments,
                                  const SourcePlace& place) {
  // The counts first: they are in the symbol at hand, and most often agree.
  const int parameters = function.record.paramCount;
  if (arguments == parameters) return;
  const Definition* definition = DefinitionOf(function);
  // A function with no recorded definition, or an EXTERNAL one, gets no warning, so only bodies
  // are checked.
  if (definition == nullptr || definition->external) return;
  errors_.Line(WarningLine(place, "Appel de \"" + function.name + "\" avec " +
                                      Counted(arguments, "argument") + " ; sa définition (" +
                                      PlaceText(definition->place) + ") a " +
                                      Counted(parameters, "paramètre")));
}

}  // namespace treva
