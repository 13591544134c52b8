/*
 * Builds program images for tests. The constructor fills every block with its reserved entries.
 * AddString, AddSlot, Define and Emit append records and return the offset, slot number or index
 * that later records can refer to, so records must be added in the order their references become
 * known. Build copies the public header fields and all blocks into an image::ProgramImage and
 * encodes it with image::Encode.
 */
#include "tests/support/image_builder.h"

#include "image/opcode.h"
#include "image/program_image.h"
#include "image/value_type.h"

namespace testing_support {

// The strings block is built with an explicit length of 12 so that its leading zero bytes and the
// zero after IMMEDIATE are kept; a plain C string would stop at the first zero.
ImageBuilder::ImageBuilder()
    : statements(1),
      globalDefs(1),
      fieldDefs(1),
      functions(1),
      strings(std::string("\0\0IMMEDIATE\0", 12)),
      globals(image::kReservedSlotCount, 0) {}

// The offset is the block size before appending, so the first added text lands at 12. A zero byte
// ends each text, and equal texts get separate offsets.
int32_t ImageBuilder::AddString(std::string_view text) {
  int32_t offset = static_cast<int32_t>(strings.size());
  strings.append(text);
  strings.push_back('\0');
  return offset;
}

uint16_t ImageBuilder::AddSlot(uint32_t value) {
  globals.push_back(value);
  return static_cast<uint16_t>(globals.size() - 1);
}

uint16_t ImageBuilder::AddRealSlot(float value) {
  return AddSlot(image::FloatBits(value));
}

void ImageBuilder::Define(uint16_t slot, image::ValueType type, std::string_view name,
                          uint8_t flags) {
  // A definition named like the reserved entry points at the reserved offset instead of adding a
  // second copy to the strings.
  int32_t offset = name == image::kImmediateName ? image::kImmediateOffset : AddString(name);
  globalDefs.push_back(
      image::DefRecord{static_cast<uint8_t>(image::TypeCode(type)), flags, slot, offset});
}

int32_t ImageBuilder::Emit(image::Opcode op, uint16_t a, uint16_t b, uint16_t c) {
  statements.push_back(image::StatementRecord{image::OpCode(op), a, b, c});
  return static_cast<int32_t>(statements.size() - 1);
}

std::string ImageBuilder::Build() const {
  image::ProgramImage program;
  program.header.version = version;
  program.header.codesysNumber = codesysNumber;
  program.header.fieldSlotCount = fieldSlotCount;
  program.statements = statements;
  program.globalDefs = globalDefs;
  program.fieldDefs = fieldDefs;
  program.functions = functions;
  program.strings = strings;
  program.globalValues = globals;
  return image::Encode(program);
}

}  // namespace testing_support
