/*
 * Builds test programs in an in-memory file system, compiles them, decodes the written progs.dat
 * image and renders one function's statements as text, so tests can compare compiled code as
 * strings. CompileSnippet wraps a body in kSnippetPrelude and a function named test, then hands
 * the source to CompileProgram. ExpectStatements and ExpectSnippetErrors run tables of cases
 * through CompileSnippet. Render works in three steps: it names slots from the global definitions,
 * names the remaining unnamed slots t1, t2… in slot order, and writes each statement with its
 * three operands, printing jump offsets as signed numbers.
 */
#include "tests/compiler/compilation_snippet.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "image/opcode.h"
#include "image/value_type.h"
#include "platform/memory_file_system.h"

namespace treva_test {
namespace {

using image::Opcode;
using image::ValueType;

// Uses the stream's default float formatting, so 1.0f prints as "1" and 0.5f as "0.5"; expected
// statement texts must use that spelling.
std::string FormatReal(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Picks out the operands that hold a jump offset rather than a slot: the second operand of JumpIf
// and JumpIfNot, and the first of Jump. Render neither names these operands nor counts them as
// temporaries.
bool IsJumpOperand(uint16_t op, int operand) {
  return ((op == image::Code(Opcode::JumpIf) || op == image::Code(Opcode::JumpIfNot)) &&
          operand == 1) ||
         (op == image::Code(Opcode::Jump) && operand == 0);
}

}  // namespace

// The image is read only when the compiler exits with 0. On failure, image stays default, so
// Succeeded() is false and Render returns the output. A successful run that writes no progs.dat is
// recorded as a test failure, but the run is still returned.
CompiledSnippet CompileProgram(std::string_view source) {
  CompiledSnippet snippet;
  platform::MemoryFileSystem files;
  snippet.run = CompileSource(files, source);
  if (snippet.run.exitCode == 0) {
    auto image = files.ReadFile("progs.dat");
    if (image)
      snippet.image = DecodeImage(*image);
    else
      ADD_FAILURE() << "no image written";
  }
  return snippet;
}

// The body goes on its own line after the header and the locals, so any error in it is reported on
// line kSnippetPreludeLines + 2; ExpectSnippetErrors relies on this.
CompiledSnippet CompileSnippet(std::string_view body, std::string_view parameters,
                               std::string_view locals) {
  std::string source(kSnippetPrelude);
  source += "VOID FUNCTION test(";
  source += parameters;
  source += ");";
  source += locals;
  source += "\n{ ";
  source += body;
  source += " }\n";
  return CompileProgram(source);
}

void ExpectStatements(const std::vector<StatementCase>& cases) {
  for (const StatementCase& c : cases) {
    // Tags any mismatch with the body that produced it, since all cases share one test.
    SCOPED_TRACE(c.body);
    EXPECT_EQ(CompileSnippet(c.body).Render(), c.statements);
  }
}

void ExpectSnippetErrors(const std::vector<SnippetErrorCase>& cases) {
  for (const SnippetErrorCase& c : cases) {
    SCOPED_TRACE(c.body);
    CompiledSnippet snippet = CompileSnippet(c.body);
    EXPECT_EQ(snippet.run.exitCode, 1);
    // The caret position is beforeCaret's length plus 2 for the "{ " that CompileSnippet puts
    // before the body. Only the end of the output is compared, because lines before the report may
    // vary.
    std::string report = ErrorReport(kSnippetPreludeLines + 2, c.message, "{ " + c.body + " }",
                                     2 + c.beforeCaret.size());
    EXPECT_TRUE(EndsWith(snippet.run.output, report)) << snippet.run.output << "expected\n"
                                                      << report;
  }
}

// Starts at index 1 to skip the empty record 0. After a miss it returns a default record, so the
// caller's checks go on and fail on their own.
image::FunctionRecord CompiledSnippet::Function(std::string_view name) const {
  for (size_t i = 1; i < image.functions.size(); ++i)
    if (image.Text(image.functions[i].nameOffset) == name) return image.functions[i];
  ADD_FAILURE() << "no function named " << name << "\n" << run.output;
  return {};
}

std::string CompiledSnippet::Render(std::string_view name) const {
  if (!Succeeded()) return "compilation failed:\n" + run.output;
  image::FunctionRecord function = Function(name);
  // A function with no statement index above 0 has nothing to render.
  if (function.firstStatement <= 0) return "no body";

  // The first record of each slot names it; constants show their value.
  std::map<uint16_t, std::string> names;
  for (size_t i = 1; i < image.globalDefs.size(); ++i) {
    const image::DefRecord& record = image.globalDefs[i];
    // The first record for a slot wins, so a vector's _x component, which shares the vector's
    // slot, does not rename it.
    if (names.count(record.slot)) continue;
    std::string text = image.Text(record.nameOffset);
    // Records whose name offset is kImmediateOffset are constants; they are shown by value instead
    // of by the shared name.
    if (record.nameOffset == image::kImmediateOffset) {
      switch (static_cast<ValueType>(record.type)) {
        case ValueType::Real:
          text = FormatReal(image.Real(record.slot));
          break;
        case ValueType::String:
          // A string constant's slot holds the offset of its text, which is then read from the
          // text block.
          text = "\"" + image.Text(image.Int(record.slot)) + "\"";
          break;
        case ValueType::Vector:
          // A vector constant spans three consecutive slots, one per component.
          text = "[" + FormatReal(image.Real(record.slot)) + " " +
                 FormatReal(image.Real(static_cast<uint16_t>(record.slot + 1))) + " " +
                 FormatReal(image.Real(static_cast<uint16_t>(record.slot + 2))) + "]";
          break;
        // Other constant types keep the text of the name.
        default:
          break;
      }
    }
    names[record.slot] = text;
  }

  std::vector<image::StatementRecord> body;
  // Collects the body from firstStatement up to the first statement whose op is 0, or up to the
  // end of the block.
  for (size_t i = static_cast<size_t>(function.firstStatement);
       i < image.statements.size() && image.statements[i].op != 0; ++i)
    body.push_back(image.statements[i]);

  // Temporaries: the slots beyond the reserved ones that have no definition.
  std::set<uint16_t> temporaries;
  for (const image::StatementRecord& statement : body) {
    const uint16_t operands[3] = {statement.a, statement.b, statement.c};
    // Slots below kReservedSlotCount are printed as plain numbers further down, so they are never
    // treated as temporaries.
    for (int k = 0; k < 3; ++k)
      if (!IsJumpOperand(statement.op, k) && operands[k] >= image::kReservedSlotCount &&
          !names.count(operands[k]))
        temporaries.insert(operands[k]);
  }
  // std::set iterates in ascending order, so the lowest unnamed slot becomes t1: with unnamed
  // slots 50 and 47, slot 47 is t1 and slot 50 is t2.
  int number = 0;
  for (uint16_t slot : temporaries) names[slot] = "t" + std::to_string(++number);

  std::string text;
  for (const image::StatementRecord& statement : body) {
    if (!text.empty()) text += ", ";
    text += image::OpcodeName(statement.op);
    text += "(";
    const uint16_t operands[3] = {statement.a, statement.b, statement.c};
    for (int k = 0; k < 3; ++k) {
      if (k > 0) text += ", ";
      // The cast to int16_t makes backward jumps show as negative numbers: 0xFFFE prints as -2.
      if (IsJumpOperand(statement.op, k))
        text += std::to_string(static_cast<int16_t>(operands[k]));
      else if (operands[k] >= image::kReservedSlotCount)
        text += names[operands[k]];
      else
        text += std::to_string(operands[k]);
    }
    text += ")";
  }
  return text;
}

}  // namespace treva_test
