// Writes a function's header, local variables and body.
#pragma once

#include <cstdint>
#include <vector>

#include "image/records.h"

namespace solvi {

class SolviContext;

// The global slots that a "var" section may still declare: those whose value is 0 and whose
// node is a definition not yet declared. Declaring only ever takes slots away, so one set,
// made once every function has been decompiled, serves every header of the run; a header
// then visits only the slots it declares instead of every slot of its frame.
class DeclarableSlots {
 public:
  // The declarable slots from `from` up to (not including) `to`.
  DeclarableSlots(SolviContext& context, int64_t from, int64_t to);
  // The declarable slots among all global slots.
  explicit DeclarableSlots(SolviContext& context);

  // The first slot at or after `slot` that can still be declared, or -1.
  int64_t NextFrom(int64_t slot);

 private:
  // The first entry at or after `index` that is not dropped (or the number of entries).
  size_t Remaining(size_t index);

  SolviContext& context_;
  std::vector<uint32_t> slots_;  // ascending
  // For each entry, itself while it is kept, else an entry nearer the next kept one; paths
  // are shortened as they are followed, so dropped stretches are crossed once.
  std::vector<uint32_t> next_;
};

// Writes the header line of function `functionNumber` of FunctionList ("Real function f(x :
// Real);") and its "var" section to the output file, declaring each parameter and local.
// A parameter slot outside the global slots, or without a definition node, is passed over
// (nothing is written for it). `declarable` must have been made after decompilation.
void PrintHeader(SolviContext& context, int functionNumber, DeclarableSlots& declarable);
// The same, for a single header.
void PrintHeader(SolviContext& context, int functionNumber);
// Writes the function's body between "{" and "}" (or "external " and its number), then an
// empty line.
void PrintBody(SolviContext& context, int functionNumber);

}  // namespace solvi
