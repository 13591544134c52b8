// Warnings for programs that compile but hide a likely mistake, on standard error in the
// diagnostic form: a second definition of a function that is passed over, and a call of a
// function with a body whose argument count differs from its parameter count. The image
// and the console are the same as without them.
#pragma once

#include <string>
#include <unordered_map>

#include "compiler/diagnostics.h"
#include "platform/error_output.h"

namespace treva {

class FunctionSymbol;

class SourceWarnings {
 public:
  explicit SourceWarnings(platform::ErrorOutput& errors) : errors_(errors) {}

  // The declaration pass met the definition of a function (with a body, or EXTERNAL)
  // whose name stands at place.
  void FunctionDefined(const FunctionSymbol& function, const SourcePlace& place, bool external);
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

  platform::ErrorOutput& errors_;
  std::unordered_map<const FunctionSymbol*, Definition> definitions_;
};

}  // namespace treva
