/*
 * Reads texts, slot values and named definition records out of a decoded image, decodes image
 * bytes, compiles an in-memory a.qc and builds the expected three-line error report. A failed
 * lookup or decode adds a gtest failure and returns an empty value, so the test goes on running.
 */
#include "tests/compiler/treva_test_support.h"

#include <gtest/gtest.h>

#include <variant>

namespace treva_test {
std::string DecodedImage::Text(int32_t offset) const {
  // A negative offset, or one at or past the block's end, fails; otherwise the text runs to the
  // first zero byte, which c_str provides at the block's end at the latest.
  if (offset < 0 || static_cast<size_t>(offset) >= strings.size()) {
    ADD_FAILURE() << "string offset " << offset << " outside block 5";
    return {};
  }
  return std::string(strings.c_str() + offset);
}

float DecodedImage::Real(uint16_t slot) const {
  return image::FloatFromBits(globalValues.at(slot));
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
  DecodedImage decoded;
  decoded.bytes = bytes;
  auto result = image::Decode(bytes);
  if (const auto* error = std::get_if<image::DecodeError>(&result))
    ADD_FAILURE() << error->message;
  else
    static_cast<image::ProgramImage&>(decoded) = std::get<image::ProgramImage>(std::move(result));
  return decoded;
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
  // The caret lands in column caretWidth: a width of 5 gives four spaces then '^', and a width of
  // 0 or 1 puts it first.
  if (caretWidth > 1) report.append(caretWidth - 1, ' ');
  report += "^\n";
  return report;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  // The size test comes first, so substr never gets a start past the end.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace treva_test
