#include "tests/compiler/treva_test_support.h"

#include <gtest/gtest.h>

namespace treva_test {
namespace {

template <typename Record>
std::vector<Record> DecodeBlock(const std::string& bytes, const image::ImageHeader& header,
                                int block, Record (*decode)(const uint8_t*)) {
  std::vector<Record> records;
  size_t size = static_cast<size_t>(image::BlockElementSize(block));
  size_t offset = static_cast<size_t>(header.blockOffset[block]);
  size_t count = static_cast<size_t>(header.blockCount[block]);
  if (offset + count * size > bytes.size()) {
    ADD_FAILURE() << "block " << block << " lies outside the image";
    return records;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
  for (size_t i = 0; i < count; ++i) records.push_back(decode(data + i * size));
  return records;
}

uint32_t DecodeSlot(const uint8_t* in) {
  return static_cast<uint32_t>(image::GetInt32(in));
}

}  // namespace

std::string DecodedImage::Text(int32_t offset) const {
  if (offset < 0 || static_cast<size_t>(offset) >= strings.size()) {
    ADD_FAILURE() << "string offset " << offset << " outside block 5";
    return {};
  }
  return std::string(strings.c_str() + offset);
}

float DecodedImage::Real(uint16_t slot) const {
  return image::FloatFromBits(globals.at(slot));
}

image::DefRecord DecodedImage::GlobalDef(std::string_view name) const {
  for (const image::DefRecord& record : globalDefs)
    if (record.nameOffset > 0 && Text(record.nameOffset) == name) return record;
  ADD_FAILURE() << "no global definition named " << name;
  return {};
}

image::DefRecord DecodedImage::FieldDef(std::string_view name) const {
  for (const image::DefRecord& record : fieldDefs)
    if (record.nameOffset > 0 && Text(record.nameOffset) == name) return record;
  ADD_FAILURE() << "no field definition named " << name;
  return {};
}

DecodedImage DecodeImage(const std::string& bytes) {
  DecodedImage image;
  image.bytes = bytes;
  if (bytes.size() < image::kHeaderSize) {
    ADD_FAILURE() << "image shorter than its header";
    return image;
  }
  image.header = image::DecodeHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
  size_t stringsOffset = static_cast<size_t>(image.header.blockOffset[5]);
  size_t stringsSize = static_cast<size_t>(image.header.blockCount[5]);
  if (stringsOffset + stringsSize > bytes.size())
    ADD_FAILURE() << "block 5 lies outside the image";
  else
    image.strings = bytes.substr(stringsOffset, stringsSize);
  image.statements = DecodeBlock(bytes, image.header, 1, &image::DecodeStatement);
  image.globalDefs = DecodeBlock(bytes, image.header, 2, &image::DecodeDefRecord);
  image.fieldDefs = DecodeBlock(bytes, image.header, 3, &image::DecodeDefRecord);
  image.functions = DecodeBlock(bytes, image.header, 4, &image::DecodeFunctionRecord);
  image.globals = DecodeBlock(bytes, image.header, 6, &DecodeSlot);
  return image;
}

testing_support::RunResult CompileSource(platform::MemoryFileSystem& files,
                                         std::string_view source) {
  files.AddFile("a.qc", source);
  return testing_support::RunTrevaIn(files);
}

std::string ErrorReport(int64_t line, std::string_view message, std::string_view sourceLine,
                        size_t caretWidth) {
  std::string report = " --- Erreur à la ligne " + std::to_string(line) + " : ";
  report.append(message);
  report += "\n";
  report.append(sourceLine);
  report += "\n";
  if (caretWidth > 1) report.append(caretWidth - 1, ' ');
  report += "^\n";
  return report;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace treva_test
