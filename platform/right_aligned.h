// Right alignment of console text in a field of fixed width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The text preceded by blanks up to `width` bytes; a longer text is kept whole.
inline std::string RightAligned(std::string_view text, size_t width) {
  std::string aligned(text.size() < width ? width - text.size() : 0, ' ');
  aligned.append(text);
  return aligned;
}

// A number in decimal, right-aligned the same way.
inline std::string RightAligned(int64_t value, size_t width) {
  return RightAligned(std::to_string(value), width);
}

}  // namespace platform
