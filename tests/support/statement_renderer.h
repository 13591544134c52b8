// The statements of a compiled function as readable text, for tests that check what the
// compiler wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/records.h"

namespace testing_support {

// The decoded blocks of an image that statements are rendered from.
struct ImageTables {
  std::span<const image::StatementRecord> statements;  // block 1
  std::span<const image::DefRecord> globalDefs;        // block 2
  std::span<const image::FunctionRecord> functions;    // block 4
  std::string_view strings;                            // block 5
  std::span<const uint32_t> globals;                   // block 6
};

// The statements of function `number`, from its first statement up to its EndFunction
// (included) or the end of block 1, each as "Op(a, b, c)". An operand prints as:
// - a jump distance: a signed number;
// - a reserved slot (0 to 27): its number;
// - a slot with a definition: the name of its first definition, or for an anonymous
//   constant its value (2, 0.5, "text", [0 0 1]);
// - any other slot, a temporary: t1, t2, ... numbered in order of first use in the function.
// Empty for an external function (a negative first statement).
std::vector<std::string> RenderFunction(const ImageTables& image, size_t number);

}  // namespace testing_support
