// The statements of a compiled function as readable text, for tests that check what the
// compiler wrote.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "image/program_image.h"

namespace testing_support {

// The statements of function `number`, from its first statement up to its EndFunction
// (included) or the end of block 1, each as "Op(a, b, c)". An operand prints as:
// - a jump distance: a signed number;
// - a reserved slot (0 to 27): its number;
// - a slot with a definition: the name of its first definition, or for an anonymous
//   constant its value (2, 0.5, "text", [0 0 1]);
// - any other slot, a temporary: t1, t2, ... numbered in order of first use in the function.
// Empty for an external function (a negative first statement).
std::vector<std::string> RenderFunction(const image::ProgramImage& image, size_t number);

}  // namespace testing_support
