// The cells of block 6 as the programs read them: one 4-byte value per global slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "image/records.h"

namespace image {

// The cell of a global slot; a slot beyond the cells reads as 0.
inline uint32_t CellAt(std::span<const uint32_t> cells, size_t slot) {
  return slot < cells.size() ? cells[slot] : 0;
}

// The cell of a global slot read as a Real.
inline float RealAt(std::span<const uint32_t> cells, size_t slot) {
  return FloatFromBits(CellAt(cells, slot));
}

}  // namespace image
