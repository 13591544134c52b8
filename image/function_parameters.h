// The parameters of a function, as both programs read and write them.
#pragma once

#include <string_view>
#include <tuple>

#include "image/opcode.h"
#include "image/records.h"

namespace image {

// A function takes at most 8 parameters: a call passes one argument per parameter, and the
// call opcodes go up to 8 arguments.
inline constexpr int kMaxParameters = kMaxCallArguments;
static_assert(std::tuple_size_v<decltype(FunctionRecord::paramSizes)> == kMaxParameters);

// The parameters of an external function have no names in the source, only sizes: "arg" is a
// parameter of one slot and "vect" one of three (a Vector). The compiler reads them without
// regard to case.
inline constexpr std::string_view kOneSlotParameterName = "arg";
inline constexpr std::string_view kThreeSlotParameterName = "vect";

}  // namespace image
