// The rendering of compiled statements that the compiler tests compare against.
#include "tests/support/statement_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/enum_code.h"
#include "image/opcode.h"
#include "image/program_image.h"
#include "image/records.h"
#include "image/value_type.h"

namespace {

using image::Opcode;

constexpr uint8_t kReal = static_cast<uint8_t>(image::ValueType::Real);

image::StatementRecord Statement(Opcode op, uint16_t a, uint16_t b, uint16_t c) {
  return {image::Code(op), a, b, c};
}

// Slot 28 is the global x, slot 29 the constant 0.5, slots 30 and 31 temporaries that the
// function first uses in the order 31, 30; function 1 starts at statement 1, function 2 is
// external.
TEST(StatementRenderer, TemporariesAreNumberedInOrderOfFirstUse) {
  image::ProgramImage program;
  program.strings = std::string("\0\0IMMEDIATE\0x\0", 14);
  program.globalValues.assign(32, 0);
  program.globalValues[29] = image::FloatBits(0.5f);
  program.globalDefs = {{}, {kReal, 0, 28, 12}, {kReal, 0, 29, 2}};
  program.statements = {
      {},
      Statement(Opcode::AddReal, 28, 29, 31),
      Statement(Opcode::MulReal, 31, 28, 30),
      Statement(Opcode::JumpIfNot, 30, static_cast<uint16_t>(-2), 0),
      Statement(Opcode::Return, 30, 0, 0),
      Statement(Opcode::EndFunction, 0, 0, 0),
      Statement(Opcode::Return, 31, 0, 0),
  };
  program.functions.resize(3);
  program.functions[1].firstStatement = 1;
  program.functions[2].firstStatement = -4;

  EXPECT_EQ(
      testing_support::RenderFunction(program, 1),
      (std::vector<std::string>{"AddReal(x, 0.5, t1)", "MulReal(t1, x, t2)", "JumpIfNot(t2, -2, 0)",
                                "Return(t2, 0, 0)", "EndFunction(0, 0, 0)"}));
  EXPECT_TRUE(testing_support::RenderFunction(program, 2).empty());
}

}  // namespace
