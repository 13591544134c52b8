// The globals named FALSE and TRUE that the decompiler prints as the literals 0 and 1.
#pragma once

namespace solvi {

class SolviContext;

// Fills the context's booleanLiteralSlots: the Real globals named exactly FALSE holding 0,
// or TRUE holding 1, whose slot no statement of the image writes (a store 31 to 36 into it,
// or a computation with it as result). A global so named that the program assigns, or that
// holds another value, is printed by its name.
void FindBooleanLiterals(SolviContext& context);

}  // namespace solvi
