/*
 * Wraps a SolviContext loaded from one image file. The constructor runs the loader and turns its
 * SolviError into ImageRefused carrying the collected messages. It then indexes the first marker
 * of each slot and the first field record of each field slot. Text methods go through solvi and
 * drop the console messages after each call, so warnings never pile up in messages_. The value
 * methods format a slot by its type code, using those indexes to add function and field names.
 */
#include "viewer/viewed_image.h"

#include "decompiler/function_decompiler.h"
#include "decompiler/image_loader.h"
#include "decompiler/solvi.h"
#include "decompiler/text_render.h"
#include "image/value_type.h"
#include "image/vector_notation.h"

namespace lenti {
namespace {

using image::ValueType;

}  // namespace

bool InspectedImage::IsExternal(size_t number) const {
  return !solvi::HasBody(context_, Function(number));
}

bool InspectedImage::IsMarker(const image::DefRecord& record) const {
  return solvi::IsMarker(context_, record);
}

// Members are initialized in declaration order: messages_, then messageConsole_, then
// environment_, then context_. Each depends on the one before, so reordering those fields would
// hand context_ an unbuilt environment.
InspectedImage::InspectedImage(platform::FileSystem& files, const std::string& path)
    : messageConsole_(messages_, false),
      environment_{files, messageConsole_, [] { return size_t{0}; }},
      context_(environment_) {
  try {
    solvi::LoadImageFile(context_, path);
  } catch (const solvi::SolviError& error) {
    solvi::ReportStop(messageConsole_, error);
    // The message holds everything written during loading, followed by the stop report.
    throw ImageRefused{messages_.str()};
  }
  DropMessages();
  for (int64_t i = 1; i < Count(image::kGlobalDefBlock); ++i) {
    const image::DefRecord record = GlobalDef(i);
    // emplace never overwrites an existing key, so each slot keeps the name of its first marker
    // record. Field slots below do the same with their first field record.
    if (IsMarker(record)) markerNames_.emplace(record.slot, record.nameOffset);
  }
  for (int64_t i = 1; i < Count(image::kFieldDefBlock); ++i) {
    const image::DefRecord record = FieldDef(i);
    fieldNames_.emplace(record.slot, record.nameOffset);
  }
}

std::optional<size_t> InspectedImage::FunctionNumbered(uint32_t value) const {
  // 0 is excluded because record 0 of block 4 is not a function; values from FunctionCount on name
  // nothing.
  if (value == 0 || value >= FunctionCount()) return std::nullopt;
  return size_t{value};
}

const solvi::DefNode* InspectedImage::Definition(size_t slot) const {
  // Slots beyond the definition index have no definition, so nullptr is returned rather than
  // indexing out of range.
  if (slot >= context_.defIndex.size()) return nullptr;
  return solvi::NodeAs<const solvi::DefNode>(context_.defIndex[slot]);
}

std::optional<int32_t> InspectedImage::MarkerAt(size_t slot) const {
  auto found = markerNames_.find(slot);
  if (found == markerNames_.end()) return std::nullopt;
  return found->second;
}

bool InspectedImage::IsConstant(const solvi::DefNode& definition) {
  // IsText is checked first, so an offset outside the block, whose Name is a placeholder, is never
  // taken for a constant.
  return IsText(definition.name) && Name(definition.name) == image::kImmediateName;
}

std::optional<int32_t> InspectedImage::FieldNamed(uint32_t fieldSlot) const {
  auto found = fieldNames_.find(fieldSlot);
  if (found == fieldNames_.end()) return std::nullopt;
  return found->second;
}

bool InspectedImage::IsText(int32_t offset) const {
  return solvi::IsTextOffset(context_, offset);
}

void InspectedImage::DropMessages() {
  // str empties the buffer and clear resets the stream's state flags.
  messages_.str(std::string());
  messages_.clear();
}

std::string InspectedImage::Name(int32_t offset) {
  if (!IsText(offset)) return "<texte hors du bloc 5 : " + std::to_string(offset) + ">";
  std::string name = solvi::NameText(context_, offset);
  DropMessages();
  return name;
}

std::string InspectedImage::RawText(int32_t offset) const {
  // The leading zero byte makes this text unlike any inside the block, because those stop before
  // their zero byte.
  if (!IsText(offset)) return std::string("\0outside ", 9) + std::to_string(offset);
  const std::string& block = context_.stringBlock;
  const size_t start = static_cast<size_t>(offset);
  if (start >= block.size()) return {};
  const size_t end = block.find('\0', start);
  return block.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string InspectedImage::Literal(int32_t offset) {
  if (!IsText(offset)) return "<texte hors du bloc 5 : " + std::to_string(offset) + ">";
  // WriteLiteral writes into context_.outFile, so the buffer is emptied before and after to
  // capture this literal alone.
  context_.outFile.clear();
  solvi::WriteLiteral(context_, offset);
  std::string text = "\"" + context_.outFile + "\"";
  context_.outFile.clear();
  DropMessages();
  return text;
}

std::string InspectedImage::RealAt(size_t slot) const {
  // A slot past block 6 shows "?", so a vector at the last slots shows "?" for its missing parts.
  if (slot >= SlotCount()) return "?";
  return solvi::FormatReal(image::FloatFromBits(SlotValue(slot)));
}

std::string InspectedImage::VectorAt(size_t slot) const {
  return image::VectorLiteral(RealAt(slot), RealAt(slot + 1), RealAt(slot + 2));
}

std::string InspectedImage::ValueText(uint8_t type, size_t slot) {
  const uint32_t value = SlotValue(slot);
  // Plain numbers are shown as signed 32-bit values.
  const std::string number = std::to_string(static_cast<int32_t>(value));
  switch (type) {
    case image::Code(ValueType::String):
      return Literal(static_cast<int32_t>(value));
    case image::Code(ValueType::Real):
      return RealAt(slot);
    case image::Code(ValueType::Vector):
      return VectorAt(slot);
    case image::Code(ValueType::PFunc): {
      std::optional<size_t> function = FunctionNumbered(value);
      return function ? number + " (" + FunctionName(*function) + ")" : number;
    }
    case image::Code(ValueType::PObjData): {
      std::optional<int32_t> field = FieldNamed(value);
      return field ? number + " (" + Name(*field) + ")" : number;
    }
    default:
      return number;
  }
}

}  // namespace lenti
