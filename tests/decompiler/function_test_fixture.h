// A fixture for the function decompiler, the function printer and source extraction:
// builds an image record by record, loads it, decompiles it and prints its functions.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "decompiler/function_decompiler.h"
#include "decompiler/function_printer.h"
#include "decompiler/image_loader.h"
#include "decompiler/solvi.h"
#include "decompiler/solvi_context.h"
#include "image/opcode.h"
#include "image/records.h"
#include "image/value_type.h"
#include "platform/environment.h"
#include "platform/memory_file_system.h"
#include "tests/support/image_builder.h"

namespace solvi::testing_fixture {

using image::Opcode;
using image::ValueType;

// A negative jump distance as its 16-bit operand.
inline uint16_t Back(int distance) {
  return static_cast<uint16_t>(-distance);
}

// Public throughout, so that a table of cases can make one image per case.
class FunctionImage {
 public:
  // A named variable of the given type (three slots and the component definitions for a
  // Vector, as the compiler writes them).
  uint16_t Var(const std::string& name, ValueType type = ValueType::Real, uint32_t value = 0) {
    uint16_t slot = builder.AddSlot(value);
    builder.Define(slot, type, name);
    if (type == ValueType::Vector) {
      builder.AddSlot();
      builder.AddSlot();
      builder.Define(slot, ValueType::Real, name + "_x");
      builder.Define(static_cast<uint16_t>(slot + 1), ValueType::Real, name + "_y");
      builder.Define(static_cast<uint16_t>(slot + 2), ValueType::Real, name + "_z");
    }
    return slot;
  }
  // An anonymous Real constant.
  uint16_t Constant(float value) {
    uint16_t slot = builder.AddRealSlot(value);
    builder.Define(slot, ValueType::Real, "IMMEDIATE");
    return slot;
  }
  // A temporary: a slot without definition.
  uint16_t Temp() { return builder.AddSlot(); }

  // Declares a function record with the given name and source file and a PFunc slot named
  // after it holding its number; returns the function number. `firstStatement` is taken
  // at the next statement unless `external` is set (then it is that number).
  int Function(const std::string& name, const std::string& file = "a.qc",
               std::vector<uint8_t> paramSizes = {}, int32_t external = 0) {
    image::FunctionRecord record;
    record.firstStatement =
        external != 0 ? external : static_cast<int32_t>(builder.statements.size());
    record.nameOffset = builder.AddString(name);
    record.sourceFileOffset = file.empty() ? 0 : builder.AddString(file);
    record.paramCount = static_cast<int32_t>(paramSizes.size());
    for (size_t i = 0; i < paramSizes.size(); ++i) record.paramSizes[i] = paramSizes[i];
    record.firstLocalSlot = static_cast<int32_t>(builder.globals.size());
    builder.functions.push_back(record);
    int number = static_cast<int>(builder.functions.size() - 1);
    functionSlots.resize(builder.functions.size(), 0);
    functionSlots[static_cast<size_t>(number)] = builder.AddSlot(static_cast<uint32_t>(number));
    builder.Define(functionSlots[static_cast<size_t>(number)], ValueType::PFunc, name);
    return number;
  }
  // The slot that holds function number n.
  uint16_t F(int n) const { return functionSlots.at(static_cast<size_t>(n)); }

  // Starts the body of function n at the next statement.
  void Begin(int n) {
    builder.functions.at(static_cast<size_t>(n)).firstStatement =
        static_cast<int32_t>(builder.statements.size());
  }
  int32_t Emit(Opcode op, uint16_t a = 0, uint16_t b = 0, uint16_t c = 0) {
    return builder.Emit(op, a, b, c);
  }
  void End() { builder.Emit(Opcode::EndFunction); }

  // Loads and decompiles the image; returns the exit code it stopped with, or -1.
  int Decompile() {
    files.AddFile("progs.dat", builder.Build());
    try {
      LoadImageFile(context, "progs.dat");
      DecompileAll(context);
    } catch (const SolviError& error) {
      return ReportStop(context.console, error);
    }
    return -1;
  }

  // What PrintHeader and PrintBody write for function n.
  std::string Header(int n) {
    context.outFile.clear();
    PrintHeader(context, n);
    return context.outFile;
  }
  std::string Body(int n) {
    context.outFile.clear();
    PrintBody(context, n);
    return context.outFile;
  }
  // The lines of the body of function n between "{" and "}", blanks included.
  std::vector<std::string> BodyLines(int n) {
    std::string text = Body(n);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    EXPECT_GE(lines.size(), 3u) << text;
    if (lines.size() < 3) return {};
    EXPECT_EQ(lines.front(), "{");
    EXPECT_EQ(lines[lines.size() - 2], "}");
    EXPECT_EQ(lines.back(), "");
    return std::vector<std::string>(lines.begin() + 1, lines.end() - 2);
  }

  std::string Console() const { return out.str(); }
  int32_t ResultType(int n) const {
    return context.functionList.at(static_cast<size_t>(n)).resultType;
  }

  testing_support::ImageBuilder builder;
  std::vector<uint16_t> functionSlots{0};
  size_t heapReading = 0;
  platform::MemoryFileSystem files;
  std::ostringstream out;
  platform::Console console{out, false};
  platform::Environment environment{files, console, [this] { return heapReading; }};
  SolviContext context{environment};
};

class FunctionImageTest : public ::testing::Test, public FunctionImage {};

}  // namespace solvi::testing_fixture
