/*
 * Turns the statements of functions into text lines. CodeOf collects a function's statements from
 * its first one up to EndFunction or the end of block 1. OperandTexts names each operand by the
 * role its opcode gives it, and StatementLine lays them out in columns. WriteDisassembly writes,
 * for each requested function number, a heading and those lines, with notes when code starts
 * outside block 1 or runs off its end.
 */
#include "viewer/disassembly.h"

#include "image/opcode.h"
#include "viewer/text_table.h"

namespace lenti {
namespace {

using image::Opcode;

// Opcode names are padded to the longest so the operand column lines up.
constexpr size_t kOpcodeWidth = image::kLongestOpcodeName;

}  // namespace

std::string OpcodeText(uint16_t op) {
  // Numbers past the opcode table are shown as inconnu(N) instead of looked up.
  if (op >= image::kOpcodeCount) return "inconnu(" + std::to_string(op) + ")";
  return image::OpcodeName(op);
}

OperandRoles RolesOf(uint16_t op) {
  auto kind = [](image::OperandRole role) {
    switch (role) {
      case image::OperandRole::Read:
      case image::OperandRole::Written:
        return OperandKind::Slot;
      case image::OperandRole::Jump:
        return OperandKind::Jump;
      case image::OperandRole::Unused:
        break;
    }
    return OperandKind::Unused;
  };
  const image::OperandRoles roles = image::RolesOf(op);  // nothing for opcodes above 65
  // Read and written operands are both shown as slots; only jumps get their own notation.
  return {kind(roles.a), kind(roles.b), kind(roles.c)};
}

FunctionCode CodeOf(const InspectedImage& image, size_t function) {
  FunctionCode code;
  code.first = image.Function(function).firstStatement;
  const int64_t count = image.Count(image::kStatementBlock);
  // A negative first statement, or one at or past the end of block 1, yields no statements.
  code.startsInBlock = code.first >= 0 && code.first < count;
  if (!code.startsInBlock) return code;
  // Collection stops after the first EndFunction, included. Without one it reaches the end of
  // block 1 and ended stays false.
  for (int64_t i = code.first; i < count; ++i) {
    code.statements.push_back(image.Statement(i));
    if (code.statements.back().op == image::Code(Opcode::EndFunction)) {
      code.ended = true;
      break;
    }
  }
  return code;
}

std::string SlotText(InspectedImage& image, uint16_t slot) {
  if (slot == 0) return "-";
  // Slots below the first argument slot belong to the return value: the return slot is "retour",
  // and the others are "retour+" followed by the slot minus 1.
  if (slot < image::kFirstArgumentSlot)
    return slot == image::kReturnSlot ? "retour" : "retour+" + std::to_string(slot - 1);
  if (slot < image::kReservedSlotCount) {
    // Each argument takes three slots. A slot four past the first argument slot gives 4 / 3 + 1 =
    // arg2 and component 4 % 3 = 1, shown as "arg2+1".
    const int argument = (slot - image::kFirstArgumentSlot) / 3 + 1;
    const int component = (slot - image::kFirstArgumentSlot) % 3;
    return "arg" + std::to_string(argument) +
           (component == 0 ? "" : "+" + std::to_string(component));
  }
  // A slot is looked up as a definition first (constants by value, others by name), then as a
  // marker, then checked against the slot count. What remains is a temporary, such as t46.
  if (const solvi::DefNode* definition = image.Definition(slot)) {
    if (image.IsConstant(*definition)) return image.ValueText(definition->type, slot);
    return image.Name(definition->name);
  }
  if (std::optional<int32_t> marker = image.MarkerAt(slot)) return image.Name(*marker);
  if (slot >= image.SlotCount()) return "<emplacement " + std::to_string(slot) + " hors du bloc 6>";
  return "t" + std::to_string(slot);
}

std::vector<std::string> OperandTexts(InspectedImage& image, int64_t position,
                                      const image::StatementRecord& statement) {
  const OperandRoles roles = RolesOf(statement.op);
  std::vector<std::string> operands;
  auto operand = [&](OperandKind kind, uint16_t value, const char* label) {
    switch (kind) {
      case OperandKind::Slot:
        operands.push_back(SlotText(image, value));
        break;
      case OperandKind::Jump:
        // The 16-bit value is read as signed and added to the statement's own position: 65533 is
        // -3, so a jump at 5 shows "-> 2".
        operands.push_back("-> " + std::to_string(position + static_cast<int16_t>(value)));
        break;
      case OperandKind::Unused:
        // An unused operand is shown only when nonzero, with its letter, as in "b=3".
        if (value != 0) operands.push_back(std::string(label) + "=" + std::to_string(value));
        break;
    }
  };
  // A Return with a = 0 exits without a value, so its zero operand is left out instead of being
  // shown as "-".
  const bool exitWithoutValue = statement.op == image::Code(Opcode::Return) && statement.a == 0;
  operand(exitWithoutValue ? OperandKind::Unused : roles.a, statement.a, "a");
  operand(roles.b, statement.b, "b");
  operand(roles.c, statement.c, "c");
  return operands;
}

std::string StatementLine(InspectedImage& image, int64_t position,
                          const image::StatementRecord& statement, size_t positionWidth) {
  std::string operands;
  for (const std::string& text : OperandTexts(image, position, statement))
    operands += (operands.empty() ? "" : ", ") + text;
  std::string line = "  " + PadLeft(std::to_string(position), positionWidth) + "  " +
                     PadRight(OpcodeText(statement.op), kOpcodeWidth) + "  " + operands;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

size_t PositionWidth(const InspectedImage& image) {
  const int64_t last = image.Count(image::kStatementBlock) - 1;
  // This is the digit count of the last position in block 1. With one statement or none, it falls
  // back to 1 digit.
  return std::to_string(last > 0 ? last : 0).size();
}

std::string FunctionHeading(InspectedImage& image, size_t function) {
  const image::FunctionRecord& record = image.Function(function);
  std::string heading = "fonction " + std::to_string(function) + " : " +
                        image.FunctionName(function) + " (" + image.Name(record.sourceFileOffset) +
                        ")";
  if (record.firstStatement < 0) heading += ", externe " + std::to_string(record.firstStatement);
  return heading;
}

std::vector<size_t> FunctionsNamed(InspectedImage& image, const std::string& name) {
  std::vector<size_t> found;
  // Numbering starts at 1, so function 0 is never matched. Every function bearing the name is
  // returned.
  for (size_t n = 1; n < image.FunctionCount(); ++n)
    if (image.FunctionName(n) == name) found.push_back(n);
  return found;
}

void WriteDisassembly(InspectedImage& image, platform::Console& out,
                      const std::vector<size_t>& functions) {
  const size_t width = PositionWidth(image);
  bool first = true;
  for (size_t function : functions) {
    // A blank line separates two functions, with none before the first.
    if (!first) out.WriteLine();
    first = false;
    out.WriteLine(FunctionHeading(image, function));
    // Code is listed from any first statement of 0 or more, even one where no function's
    // code starts (which the decompiler prints as external): that is what one looks for.
    if (image.Function(function).firstStatement < 0) continue;
    const FunctionCode code = CodeOf(image, function);
    // Code starting outside block 1 is reported in one line instead of listed.
    if (!code.startsInBlock) {
      out.WriteLine("  (première instruction " + std::to_string(code.first) + " hors du bloc 1)");
      continue;
    }
    for (size_t i = 0; i < code.statements.size(); ++i)
      out.WriteLine(
          StatementLine(image, code.first + static_cast<int64_t>(i), code.statements[i], width));
    if (!code.ended) out.WriteLine("  (fin du bloc 1 sans EndFunction)");
  }
}

}  // namespace lenti
