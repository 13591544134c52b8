// The statements of functions, one line each, with their operands written symbolically.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/records.h"
#include "platform/console.h"
#include "viewer/viewed_image.h"

namespace lenti {

// What each operand of a statement is: unused (0 in a well-formed image), a slot, or a
// jump distance.
enum class OperandKind { Unused, Slot, Jump };
struct OperandRoles {
  OperandKind a = OperandKind::Unused;
  OperandKind b = OperandKind::Unused;
  OperandKind c = OperandKind::Unused;
};
OperandRoles RolesOf(uint16_t op);

// The code of a defined function: its statements from its first one to its EndFunction
// included, or to the end of block 1 when no EndFunction comes.
struct FunctionCode {
  int64_t first = 0;  // index of the first statement in block 1
  bool startsInBlock = false;
  bool ended = false;  // whether the code ends with an EndFunction
  std::vector<image::StatementRecord> statements;
};
FunctionCode CodeOf(const InspectedImage& image, size_t function);

// A slot operand: "-" for slot 0, "retour" and "argN" for the reserved slots, the name of
// a named slot, the value of a constant, "t" and the slot number for a temporary.
std::string SlotText(InspectedImage& image, uint16_t slot);

// The name of an opcode, "inconnu(N)" for a number above 65.
std::string OpcodeText(uint16_t op);

// The operands of a statement at a position, as the line of the statement shows them.
std::vector<std::string> OperandTexts(InspectedImage& image, int64_t position,
                                      const image::StatementRecord& statement);

// The line of one statement: its position right-aligned in positionWidth characters, the
// opcode name in a column of fixed width, then the operands separated by ", " (a jump as
// "-> " and its target position; an unused operand only when it is not 0, as "b=N").
std::string StatementLine(InspectedImage& image, int64_t position,
                          const image::StatementRecord& statement, size_t positionWidth);

// Enough characters for any statement position of the image.
size_t PositionWidth(const InspectedImage& image);

// "fonction N : name (file)", with ", externe N" for an external function.
std::string FunctionHeading(InspectedImage& image, size_t function);

// The functions whose record names them (exact name), in number order.
std::vector<size_t> FunctionsNamed(InspectedImage& image, const std::string& name);

// The disassembly of every function, or of the given ones, a blank line between two.
void WriteDisassembly(InspectedImage& image, platform::Console& out,
                      const std::vector<size_t>& functions);

}  // namespace lenti
