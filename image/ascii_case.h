// Case in names and file names: only the letters A..Z and a..z have one. Names are compared
// without regard to it, a source file's ".qc" may be written in any case, and the compiler
// shows file names in lower case; every other byte (accented letters included) stays as it is.
#pragma once

namespace image {

inline constexpr unsigned char UpperCaseAscii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

inline constexpr unsigned char LowerCaseAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace image
