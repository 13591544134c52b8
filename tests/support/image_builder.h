// Builds program images record by record, for tests that need images of a given shape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/opcode.h"
#include "image/records.h"
#include "image/value_type.h"

namespace testing_support {

class ImageBuilder {
 public:
  ImageBuilder();

  int32_t version = image::kImageVersion;
  int32_t codesysNumber = 0;
  int32_t fieldSlotCount = 0;
  // Every block starts with its reserved entries: statement 0, definition 0 of blocks 2
  // and 3, function 0, two zero bytes and "IMMEDIATE" in the strings, slots 0..27.
  std::vector<image::StatementRecord> statements;
  std::vector<image::DefRecord> globalDefs;
  std::vector<image::DefRecord> fieldDefs;
  std::vector<image::FunctionRecord> functions;
  std::string strings;
  std::vector<uint32_t> globals;

  // Appends a text (always, even if present) and returns its offset.
  int32_t AddString(std::string_view text);
  // Appends a global slot with the given raw value and returns its number.
  uint16_t AddSlot(uint32_t value = 0);
  uint16_t AddRealSlot(float value);
  // Appends a definition record for a slot.
  void Define(uint16_t slot, image::ValueType type, std::string_view name, uint8_t flags = 0);
  // Appends a statement and returns its index.
  int32_t Emit(image::Opcode op, uint16_t a = 0, uint16_t b = 0, uint16_t c = 0);

  // The image bytes, encoded as the compiler encodes its images.
  std::string Build() const;
};

}  // namespace testing_support
