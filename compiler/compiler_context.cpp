/*
 * Builds the starting state of a compiler run and provides its error and console helpers. The
 * constructor enters each keyword and type keyword into the global table and records it by shape
 * (initial letter and length) for KeywordNamed, MayBeKeyword and MayStartDeclaration. It then
 * reserves the image's blocks from the sources' total size and fills their reserved starting
 * entries. ReportError throws a CompileError at the lexer's place, and slot overflow is refused
 * through it too.
 */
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

// Capacity reserved for the image's blocks, from the length of the sources, so that the
// large ones are not copied as they grow: about what a program of that length fills (one
// statement per 20 bytes of source, one global definition per 55, 7 bytes of source per
// byte of strings, one global slot per 60), with a margin. Pages never written are never
// touched. Sources longer than kReservingSourceBytes in all reserve as much as that length,
// and the blocks grow from there.
constexpr uint64_t kReservingSourceBytes = uint64_t{64} << 20;
constexpr uint64_t kSourceBytesPerStatement = 16;
constexpr uint64_t kSourceBytesPerGlobalDef = 40;
constexpr uint64_t kSourceBytesPerStringByte = 5;
constexpr uint64_t kSourceBytesPerGlobalSlot = 40;

uint64_t SourceBytesForReserving(platform::FileSystem& files,
                                 const std::vector<std::string>& sources) {
  uint64_t total = 0;
  for (const std::string& source : sources) {
    uint64_t bytes = 0;
    if (!files.SizeOf(source, bytes)) total += bytes;
  }
  return std::min(total, kReservingSourceBytes);
}

}  // namespace

CompilerContext::CompilerContext(platform::FileSystem& files, platform::Console& console,
                                 std::vector<std::string> sourceList, std::ostream* errors)
    : files(files),
      console(console),
      errors(errors, "treva", &console),
      warnings(this->errors),
      sourceList(std::move(sourceList)),
      lexer(*this) {
  auto noteShape = [this](Symbol* keyword) {
    const std::string& name = keyword->name;
    KeywordPair& pair =
        keywordsByShape_[static_cast<size_t>(name[0] - 'A') * (kLongestKeyword + 1) + name.size()];
    pair[pair[0] == nullptr ? 0 : 1] = keyword;
  };
  auto noteDeclarationShape = [this](std::string_view name) {
    // Sets the bit numbered by the length in the initial's entry: VAR sets bit 3 of the entry for
    // V, which MayStartDeclaration tests.
    declarationShapes_[static_cast<size_t>(name[0] - 'A')] |= 1u << name.size();
  };
  for (const KeywordEntry& keyword : kKeywords) {
    noteShape(globalTable.Insert(std::make_unique<KeywordSymbol>(keyword.name, keyword.code)));
    if (StartsDeclaration(keyword.code)) noteDeclarationShape(keyword.name);
  }
  for (const TypeEntry& type : kTypeKeywords) {
    noteShape(globalTable.Insert(std::make_unique<TypeSymbol>(type.name, type.type)));
    noteDeclarationShape(type.name);
  }
  const uint64_t sourceBytes = SourceBytesForReserving(files, this->sourceList);
  // With 1 MiB of sources, these divisors reserve 65 536 statements, 26 214 global definitions and
  // 209 715 string bytes.
  program.statements.reserve(sourceBytes / kSourceBytesPerStatement);
  program.globalDefs.reserve(sourceBytes / kSourceBytesPerGlobalDef);
  program.strings.reserve(sourceBytes / kSourceBytesPerStringByte);
  // Capped at kMaxSlot + 1, since FirstNewSlot refuses any slot past kMaxSlot.
  program.globalValues.reserve(
      std::min<uint64_t>(sourceBytes / kSourceBytesPerGlobalSlot, kMaxSlot + 1));
  // assign keeps the capacity just reserved; these are the blocks' reserved starting entries.
  program.globalValues.assign(image::kReservedSlotCount, 0);
  program.statements.assign(1, image::StatementRecord{});
  program.strings.assign(2, '\0');
  // The two zero bytes come first, so kImmediateName is stored at offset 2 and every later text
  // after it.
  stringPool.Add(*this, image::kImmediateName);
  program.globalDefs.assign(1, image::DefRecord{});
  program.fieldDefs.assign(1, image::DefRecord{});
}

void CompilerContext::ReportError(std::string_view message) {
  // The error carries the lexer's line number, line buffer and read position as they are now, so
  // it points at the token being read when the error is found.
  throw CompileError(std::string(message), lexer.LineNumber(), lexer.LineBuffer(),
                     lexer.ReadPosition(), CurrentPlace(*this));
}

void CompilerContext::RefuseMoreSlots() {
  ReportError("Trop de variables globales");
}

void CompilerContext::PatchOperandA(int32_t index, uint16_t value) {
  // index is a statement number taken earlier from NextStatement; it is not checked against the
  // block's size.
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
