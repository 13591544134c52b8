#include "tests/support/image_builder.h"

#include "image/opcode.h"
#include "image/value_type.h"

namespace testing_support {

ImageBuilder::ImageBuilder()
    : statements(1), globalDefs(1), fieldDefs(1), functions(1),
      strings(std::string("\0\0IMMEDIATE\0", 12)), globals(image::kReservedSlotCount, 0) {}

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

uint16_t ImageBuilder::AddRealSlot(float value) { return AddSlot(image::FloatBits(value)); }

void ImageBuilder::Define(uint16_t slot, image::ValueType type, std::string_view name,
                          uint8_t flags) {
  int32_t offset = name == image::kImmediateName ? image::kImmediateOffset : AddString(name);
  globalDefs.push_back(image::DefRecord{image::Code(type), flags, slot, offset});
}

int32_t ImageBuilder::Emit(image::Opcode op, uint16_t a, uint16_t b, uint16_t c) {
  statements.push_back(image::StatementRecord{image::Code(op), a, b, c});
  return static_cast<int32_t>(statements.size() - 1);
}

std::string ImageBuilder::Build() const {
  image::ImageHeader header;
  header.version = version;
  header.codesysNumber = codesysNumber;
  header.fieldSlotCount = fieldSlotCount;
  std::vector<uint8_t> out(image::kHeaderSize, 0);

  auto begin = [&](int block, size_t count) {
    header.blockOffset[block] = static_cast<int32_t>(out.size());
    header.blockCount[block] = static_cast<int32_t>(count);
  };
  begin(image::kStringBlock, strings.size());
  for (char c : strings) out.push_back(static_cast<uint8_t>(c));
  size_t padding = 4 - out.size() % 4;
  for (size_t i = 0; i < padding; ++i) out.push_back(0);
  begin(image::kStatementBlock, statements.size());
  for (const auto& s : statements) image::AppendStatement(out, s);
  begin(image::kFunctionBlock, functions.size());
  for (const auto& f : functions) image::AppendFunctionRecord(out, f);
  begin(image::kGlobalDefBlock, globalDefs.size());
  for (const auto& d : globalDefs) image::AppendDefRecord(out, d);
  begin(image::kFieldDefBlock, fieldDefs.size());
  for (const auto& d : fieldDefs) image::AppendDefRecord(out, d);
  begin(image::kGlobalValueBlock, globals.size());
  for (uint32_t v : globals) image::AppendInt32(out, v);
  image::EncodeHeader(header, out.data());
  return std::string(out.begin(), out.end());
}

}  // namespace testing_support
