// The number that stands for a value of one of the image's enumerations (a type code, an
// opcode): the one way to turn such a value into the number written in the image.
#pragma once

#include <type_traits>

namespace image {

template <typename Enum>
requires std::is_enum_v<Enum>
inline constexpr std::underlying_type_t<Enum> Code(Enum value) {
  return static_cast<std::underlying_type_t<Enum>>(value);
}

}  // namespace image
