/*
 * Turns the statements of one compiled function into "Op(a, b, c)" text for tests. RenderFunction
 * makes one FunctionRenderer per call, and its constructor first maps each slot to its first
 * global definition. Statement then formats the three operands: jump operands become signed
 * distances, and every other operand goes through Slot. Slot chooses between a reserved number, a
 * definition's name or immediate value, and a temporary name. Because the renderer lives for the
 * whole walk, temporaries are numbered t1, t2, ... in order of first use across the function.
 */
#include "tests/support/statement_renderer.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "image/enum_code.h"
#include "image/opcode.h"
#include "image/value_type.h"

namespace testing_support {
namespace {

// A whole number below 10^9 as an integer, any other value with the 9 significant digits
// that give the same float back.
std::string RealText(float value) {
  // Whole values print as integers, so 2.0f gives "2" and -3.0f gives "-3". The value 0.5f goes to
  // "%.9g" and gives "0.5"; so do NaN and infinity, since infinity fails the 1e9 bound and prints
  // as "inf".
  if (std::nearbyint(value) == value && std::fabs(value) < 1e9f)
    return std::to_string(static_cast<long long>(value));
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

bool IsJumpOperand(uint16_t op, int operand) {
  const image::OperandRoles roles = image::RolesOf(op);
  const image::OperandRole role = operand == 0 ? roles.a : operand == 1 ? roles.b : roles.c;
  return role == image::OperandRole::Jump;
}

class FunctionRenderer {
 public:
  // Index 0 is skipped. emplace leaves an existing entry in place, so a later definition of the
  // same slot never replaces the first.
  explicit FunctionRenderer(const image::ProgramImage& image) : image_(image) {
    // The first definition of each slot names it.
    for (size_t i = 1; i < image.globalDefs.size(); ++i)
      names_.emplace(image.globalDefs[i].slot, i);
  }

  std::string Statement(const image::StatementRecord& statement) {
    std::string text = image::OpcodeName(statement.op);
    text += "(";
    const uint16_t operands[3] = {statement.a, statement.b, statement.c};
    for (int k = 0; k < 3; ++k) {
      if (k > 0) text += ", ";
      // Jump distances are stored as uint16_t; the int16_t cast turns 65533 back into -3.
      if (IsJumpOperand(statement.op, k))
        text += std::to_string(static_cast<int16_t>(operands[k]));
      else
        text += Slot(operands[k]);
    }
    return text + ")";
  }

 private:
  std::string Slot(uint16_t slot) {
    // Reserved slots print as bare numbers before any definition is looked up, even if one names
    // them.
    if (slot < image::kReservedSlotCount) return std::to_string(slot);
    auto named = names_.find(slot);
    if (named == names_.end()) {
      // The number is computed before the insertion, so the first temporary is t1; for a slot
      // already seen, emplace keeps its old number.
      auto [at, added] = temporaries_.emplace(slot, temporaries_.size() + 1);
      return "t" + std::to_string(at->second);
    }
    const image::DefRecord& record = image_.globalDefs[named->second];
    if (record.nameOffset != image::kImmediateOffset) return Text(record.nameOffset);
    switch (static_cast<image::ValueType>(record.type)) {
      case image::ValueType::Real:
        return RealText(Real(slot));
      case image::ValueType::Vector:
        return "[" + RealText(Real(slot)) + " " + RealText(Real(slot + 1)) + " " +
               RealText(Real(slot + 2)) + "]";
      case image::ValueType::String:
        return "\"" + Text(static_cast<int32_t>(Value(slot))) + "\"";
      default:
        return Text(record.nameOffset);
    }
  }

  // Slots past the end of the value block read as 0.
  uint32_t Value(size_t slot) const {
    return slot < image_.globalValues.size() ? image_.globalValues[slot] : 0;
  }
  float Real(size_t slot) const { return image::FloatFromBits(Value(slot)); }
  // The zero-terminated text at a block 5 offset ("?" outside the block).
  std::string Text(int32_t offset) const {
    // If there is no terminating zero, find returns npos and the text runs to the end of the
    // block.
    if (offset < 0 || static_cast<size_t>(offset) >= image_.strings.size()) return "?";
    std::string_view rest = std::string_view(image_.strings).substr(static_cast<size_t>(offset));
    return std::string(rest.substr(0, rest.find('\0')));
  }

  const image::ProgramImage& image_;
  std::map<uint16_t, size_t> names_;  // slot -> index of its first definition
  std::map<uint16_t, size_t> temporaries_;
};

}  // namespace

std::vector<std::string> RenderFunction(const image::ProgramImage& image, size_t number) {
  std::vector<std::string> statements;
  if (number >= image.functions.size() || image.functions[number].firstStatement < 0)
    return statements;
  FunctionRenderer renderer(image);
  for (size_t i = static_cast<size_t>(image.functions[number].firstStatement);
       i < image.statements.size(); ++i) {
    statements.push_back(renderer.Statement(image.statements[i]));
    // The test comes after the push, so EndFunction itself is included.
    if (image.statements[i].op == image::Code(image::Opcode::EndFunction)) break;
  }
  return statements;
}

}  // namespace testing_support
