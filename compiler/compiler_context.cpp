#include "compiler/compiler_context.h"

#include <algorithm>

#include "image/value_type.h"
#include "platform/right_aligned.h"

namespace treva {
namespace {

struct KeywordEntry {
  const char* name;
  TokenCode code;
};

constexpr KeywordEntry kKeywords[] = {
    {"VAR", TokenCode::TokVar},         {"FUNCTION", TokenCode::TokFunctionKw},
    {"IF", TokenCode::TokIf},           {"ELSE", TokenCode::TokElse},
    {"WHILE", TokenCode::TokWhile},     {"DO", TokenCode::TokDo},
    {"EXIT", TokenCode::TokExit},       {"RETURN", TokenCode::TokReturn},
    {"CODESYS", TokenCode::TokCodesys}, {"OBJDATA", TokenCode::TokObjdata},
    {"SYSTEM", TokenCode::TokSystem},   {"EXTERNAL", TokenCode::TokExternal},
};

struct TypeEntry {
  const char* name;
  image::ValueType type;
};

constexpr TypeEntry kTypeKeywords[] = {
    {"VOID", image::ValueType::Void},     {"STRING", image::ValueType::String},
    {"REAL", image::ValueType::Real},     {"VECTOR", image::ValueType::Vector},
    {"OBJECT", image::ValueType::Object}, {"PFUNC", image::ValueType::PFunc},
};

constexpr int32_t kMaxSlot = 65535;

}  // namespace

CompilerContext::CompilerContext(platform::FileSystem& files, platform::Console& console,
                                 std::vector<std::string> sourceList, std::ostream* errors)
    : files(files),
      console(console),
      errors(errors, "treva", &console),
      warnings(this->errors),
      sourceList(std::move(sourceList)),
      lexer(*this) {
  auto noteShape = [this](std::string_view name) {
    keywordLengthsByInitial[static_cast<size_t>(name[0] - 'A')] |= 1u << name.size();
  };
  for (const KeywordEntry& keyword : kKeywords) {
    globalTable.Insert(std::make_unique<KeywordSymbol>(keyword.name, keyword.code));
    noteShape(keyword.name);
  }
  for (const TypeEntry& type : kTypeKeywords) {
    globalTable.Insert(std::make_unique<TypeSymbol>(type.name, type.type));
    noteShape(type.name);
  }
  program.globalValues.assign(image::kReservedSlotCount, 0);
  program.statements.assign(1, image::StatementRecord{});
  program.strings.assign(2, '\0');
  stringPool.Add(*this, image::kImmediateName);
  program.globalDefs.assign(1, image::DefRecord{});
  program.fieldDefs.assign(1, image::DefRecord{});
}

void CompilerContext::ReportError(std::string_view message) {
  throw CompileError(std::string(message), lexer.LineNumber(), lexer.LineBuffer(),
                     lexer.ReadPosition(), CurrentPlace(*this));
}

uint16_t CompilerContext::AllocateSlots(std::span<const uint32_t> values) {
  uint16_t first = AllocateZeroSlots(static_cast<int>(values.size()));
  std::copy(values.begin(), values.end(), program.globalValues.begin() + first);
  return first;
}

uint16_t CompilerContext::AllocateZeroSlots(int count) {
  int32_t first = NextGlobalSlot();
  if (first + static_cast<int64_t>(count) - 1 > kMaxSlot) ReportError("Trop de variables globales");
  program.globalValues.resize(program.globalValues.size() + static_cast<size_t>(count), 0);
  return static_cast<uint16_t>(first);
}

void CompilerContext::EmitStatement(image::Opcode op, uint16_t a, uint16_t b, uint16_t c) {
  program.statements.push_back(image::StatementRecord{image::Code(op), a, b, c});
}

void CompilerContext::PatchOperandA(int32_t index, uint16_t value) {
  program.statements[static_cast<size_t>(index)].a = value;
}

void CompilerContext::PatchOperandB(int32_t index, uint16_t value) {
  program.statements[static_cast<size_t>(index)].b = value;
}

void CompilerContext::ShowFileName() {
  console.MoveToColumnOne();
  console.Write(platform::RightAligned(lexer.CurrentFileName(), 12));
}

void CompilerContext::ClearProgressLine() {
  console.MoveToColumnOne();
  console.ClearToEndOfRow();
}

}  // namespace treva
