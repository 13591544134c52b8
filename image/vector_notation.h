// How the source language writes a Vector: the names of its three components and its literal.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace image {

// A Vector named v also declares its components v_x, v_y and v_z, Reals in its three slots.
inline constexpr std::array<std::string_view, 3> kVectorComponentSuffixes = {"_x", "_y", "_z"};

// The name of component k (0..2) of the Vector named `name`.
inline std::string VectorComponentName(std::string_view name, size_t k) {
  std::string component(name);
  component += kVectorComponentSuffixes[k];
  return component;
}

// A Vector literal from the texts of its three components: "[x y z]".
inline std::string VectorLiteral(std::string_view x, std::string_view y, std::string_view z) {
  std::string literal = "[";
  literal.append(x).append(" ").append(y).append(" ").append(z).append("]");
  return literal;
}

}  // namespace image
