// The language rules that both programs share: vector notation, the global cells, case.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image/ascii_case.h"
#include "image/global_cells.h"
#include "image/vector_notation.h"

namespace {

TEST(VectorNotation, ComponentNamesFollowTheVectorName) {
  EXPECT_EQ(image::VectorComponentName("origin", 0), "origin_x");
  EXPECT_EQ(image::VectorComponentName("origin", 1), "origin_y");
  EXPECT_EQ(image::VectorComponentName("origin", 2), "origin_z");
  // The name is kept as written: case, underscores and bytes above 127 included.
  EXPECT_EQ(image::VectorComponentName("V_\xE9", 2), "V_\xE9_z");
  EXPECT_EQ(image::VectorComponentName("", 0), "_x");
}

TEST(VectorNotation, LiteralIsTheComponentsBetweenBrackets) {
  EXPECT_EQ(image::VectorLiteral("1", "-2.5", "0"), "[1 -2.5 0]");
  EXPECT_EQ(image::VectorLiteral("", "", ""), "[  ]");
}

TEST(GlobalCells, SlotsBeyondTheBlockReadAsZero) {
  const std::vector<uint32_t> cells = {7, std::bit_cast<uint32_t>(-1.5f), 0x80000000u};
  EXPECT_EQ(image::CellAt(cells, 0), 7u);
  EXPECT_EQ(image::RealAt(cells, 1), -1.5f);
  EXPECT_TRUE(std::signbit(image::RealAt(cells, 2)));  // -0 keeps its sign
  for (size_t slot : {size_t{3}, size_t{65535}, SIZE_MAX}) {
    EXPECT_EQ(image::CellAt(cells, slot), 0u) << slot;
    EXPECT_EQ(std::bit_cast<uint32_t>(image::RealAt(cells, slot)), 0u) << slot;
  }
  EXPECT_EQ(image::CellAt({}, 0), 0u);
}

// Every byte: the neighbours of the letters ("@", "[", "`", "{"), which differ from them by one
// bit, and the bytes above 127 keep their value.
TEST(AsciiCase, OnlyTheLettersAToZHaveACase) {
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    EXPECT_EQ(image::UpperCaseAscii(byte), lower ? c - 32 : c) << c;
    EXPECT_EQ(image::LowerCaseAscii(byte), upper ? c + 32 : c) << c;
  }
}

}  // namespace
