#include "compiler/source_warnings.h"

#include "compiler/symbols.h"

namespace treva {
namespace {

// "1 argument", "3 arguments": a count with its noun, plural from 2 on.
std::string Counted(int count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count >= 2 ? "s" : "");
}

}  // namespace

void SourceWarnings::FunctionDefined(const FunctionSymbol& function, const SourcePlace& place,
                                     bool external) {
  definitions_.emplace(&function, Definition{place, external});
}

void SourceWarnings::SecondDefinitionPassedOver(const FunctionSymbol& function,
                                                const SourcePlace& place) {
  std::string message = "Deuxième définition de la fonction \"" + function.name + "\" ignorée";
  auto first = definitions_.find(&function);
  if (first != definitions_.end())
    message += " ; la première, seule compilée, est en " + PlaceText(first->second.place);
  errors_.Line(WarningLine(place, message));
}

void SourceWarnings::CallCompiled(const FunctionSymbol& function, int arguments,
                                  const SourcePlace& place) {
  auto definition = definitions_.find(&function);
  if (definition == definitions_.end() || definition->second.external) return;
  const int parameters = function.record.paramCount;
  if (arguments == parameters) return;
  errors_.Line(WarningLine(place, "Appel de \"" + function.name + "\" avec " +
                                      Counted(arguments, "argument") + " ; sa définition (" +
                                      PlaceText(definition->second.place) + ") a " +
                                      Counted(parameters, "paramètre")));
}

}  // namespace treva
