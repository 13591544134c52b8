// Helpers of the compiler tests: decoding a written image, running the compiler on
// sources held in memory, and the text of an error report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/program_image.h"
#include "image/records.h"
#include "platform/memory_file_system.h"
#include "tests/support/program_runner.h"

namespace treva_test {

// The smallest complete system section: one system global, one system function (defined
// right away with an empty body) and one system field.
inline constexpr std::string_view kPrelude =
    "CODESYS 1;\nVAR sysv : REAL;\nFUNCTION start;\nOBJDATA sysf : REAL;\n"
    "VOID FUNCTION start(); { }\n";

// An image file and its decoded blocks.
struct DecodedImage : image::ProgramImage {
  std::string bytes;

  // The zero-terminated text at a block 5 offset.
  std::string Text(int32_t offset) const;
  float Real(uint16_t slot) const;
  int32_t Int(uint16_t slot) const { return static_cast<int32_t>(globalValues.at(slot)); }
  // The first definition record with that name, or a failure.
  image::DefRecord GlobalDef(std::string_view name) const;
  image::DefRecord FieldDef(std::string_view name) const;
};

// Decodes an image; bytes that are not an image are a test failure.
DecodedImage DecodeImage(const std::string& bytes);

// Runs the compiler on the single source a.qc and returns the run.
testing_support::RunResult CompileSource(platform::MemoryFileSystem& files,
                                         std::string_view source);

// The three lines of an error report: header line, source line, caret line.
std::string ErrorReport(int64_t line, std::string_view message, std::string_view sourceLine,
                        size_t caretWidth);

bool EndsWith(std::string_view text, std::string_view tail);

}  // namespace treva_test
