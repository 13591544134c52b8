// Writes a function's header, local variables and body.
#pragma once

#include "image/records.h"

namespace solvi {

class SolviContext;

void PrintHeader(SolviContext& context, int functionNumber);
void PrintBody(SolviContext& context, int functionNumber);

}  // namespace solvi
