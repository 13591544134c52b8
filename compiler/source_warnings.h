// Warnings for programs that compile but hide a likely mistake, on standard error in the
// diagnostic form: a second definition of a function that is passed over, and a call of a
// function with a body whose argument count differs from its parameter count. The image
// and the console are the same as without them.
#pragma once

#include <string>
#include <vector>

#include "compiler/diagnostics.h"
#include "platform/error_output.h"

namespace treva {

class FunctionSymbol;

class SourceWarnings {
 public:
  explicit SourceWarnings(platform::ErrorOutput& errors) : errors_(errors) {}

  // The declaration pass met the definition of a function (with a body, or EXTERNAL)
  // whose name stands at place. The first one met is kept, and the function carries its
  // number.
  void FunctionDefined(FunctionSymbol& function, const SourcePlace& place, bool external);
  // The declaration pass passed over a second definition of a function whose name stands
  // at place.
  void SecondDefinitionPassedOver(const FunctionSymbol& function, const SourcePlace& place);
  // The compilation pass compiled a call with this many arguments of a function whose
  // name stands at place.
  void CallCompiled(const FunctionSymbol& function, int arguments, const SourcePlace& place);

 private:
  struct Definition {
    SourcePlace place;
    bool external = false;
  };

  // The definition of a function, if it has one.
  const Definition* DefinitionOf(const FunctionSymbol& function) const;

  platform::ErrorOutput& errors_;
  std::vector<Definition> definitions_;  // by FunctionSymbol::definitionNumber - 1
};

}  // namespace treva
