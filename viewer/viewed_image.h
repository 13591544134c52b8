// One program image loaded for inspection, with the ways of naming its slots, texts,
// values and functions that every listing shares.
#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>

#include "decompiler/nodes.h"
#include "decompiler/solvi_context.h"
#include "image/records.h"
#include "platform/console.h"
#include "platform/environment.h"

namespace lenti {

// Thrown when the loader refuses an image; holds the loader's message lines.
struct ImageRefused {
  std::string message;
};

class InspectedImage {
 public:
  // Loads the image at path with the decompiler's loader and its checks. Throws
  // ImageRefused with the loader's message when the image is missing or malformed.
  InspectedImage(platform::FileSystem& files, const std::string& path);
  InspectedImage(const InspectedImage&) = delete;
  InspectedImage& operator=(const InspectedImage&) = delete;

  const std::string& Path() const { return context_.imageName; }
  size_t FileSize() const { return context_.imageSize; }
  const image::ImageHeader& Header() const { return context_.program.header; }
  int64_t Count(int block) const { return context_.program.header.blockCount[block]; }

  // Records of blocks 1, 2 and 3; index within the block.
  const image::StatementRecord& Statement(int64_t index) const {
    return context_.program.statements[static_cast<size_t>(index)];
  }
  const image::DefRecord& GlobalDef(int64_t index) const {
    return context_.program.globalDefs[static_cast<size_t>(index)];
  }
  const image::DefRecord& FieldDef(int64_t index) const {
    return context_.program.fieldDefs[static_cast<size_t>(index)];
  }

  // Block 4, record 0 included.
  size_t FunctionCount() const { return context_.functionList.size(); }
  const image::FunctionRecord& Function(size_t number) const {
    return context_.functionList[number];
  }
  // Whether a function has no body of its own, by the decompiler's rule: its first
  // statement is not where some function's code starts (an EXTERNAL number of 0 or more
  // lands anywhere in block 1).
  bool IsExternal(size_t number) const;
  // The function named by a PFunc value, when the value is the number of one.
  std::optional<size_t> FunctionNumbered(uint32_t value) const;

  // Block 6: the 4-byte value of a slot (0 beyond the block).
  size_t SlotCount() const { return context_.globalValues.size(); }
  uint32_t SlotValue(size_t slot) const {
    return slot < SlotCount() ? context_.globalValues[slot] : 0;
  }

  // The definition that names a slot for the decompiler (its first record that is not a
  // marker), or none.
  const solvi::DefNode* Definition(size_t slot) const;
  // Whether a definition is an end marker, by the decompiler's rule.
  bool IsMarker(const image::DefRecord& record) const;
  // The name offset of the first marker record at a slot, or none.
  std::optional<int32_t> MarkerAt(size_t slot) const;
  // Whether a definition is an anonymous constant (named "IMMEDIATE").
  bool IsConstant(const solvi::DefNode& definition);
  uint16_t EndSysGlobals() const { return context_.endSysGlobals; }
  uint16_t EndSysFields() const { return context_.endSysFields; }
  // The name offset of the first field record of a field slot, or none.
  std::optional<int32_t> FieldNamed(uint32_t fieldSlot) const;

  // Texts of the string block: a name as the decompiler reads it, a string as it writes a
  // literal (between double quotes, line feeds as "|"). An offset outside the block is
  // shown as such.
  bool IsText(int32_t offset) const;
  std::string Name(int32_t offset);
  // The bytes of a text up to its zero byte (or the end of the block), uncut, for
  // comparisons; an offset outside the block gives a text that no offset inside gives.
  std::string RawText(int32_t offset) const;
  std::string Literal(int32_t offset);
  // A real as the decompiler writes it; a vector as "[x y z]" from three slots.
  std::string RealAt(size_t slot) const;
  std::string VectorAt(size_t slot) const;
  // The value of the slots that a definition of this type names: reals and vectors as the
  // decompiler writes them, strings as literals, function numbers with the function's
  // name and field numbers with the field's name, anything else as a number.
  std::string ValueText(uint8_t type, size_t slot);
  // The name of a function (its record's name).
  std::string FunctionName(size_t number) { return Name(Function(number).nameOffset); }

 private:
  void DropMessages();

  // The decompiler's console messages (warnings on texts) are collected here, not shown:
  // a listing shows the texts themselves.
  std::ostringstream messages_;
  platform::Console messageConsole_;
  platform::Environment environment_;
  mutable solvi::SolviContext context_;
  std::unordered_map<size_t, int32_t> markerNames_;   // slot -> name of its first marker
  std::unordered_map<uint32_t, int32_t> fieldNames_;  // field slot -> name of its first record
};

}  // namespace lenti
