// The state of one compiler run: tables, pools, image buffers, counters and the lexer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/constant_pools.h"
#include "compiler/diagnostics.h"
#include "compiler/function_state.h"
#include "compiler/lexer.h"
#include "compiler/source_warnings.h"
#include "compiler/symbols.h"
#include "image/ascii_case.h"
#include "image/opcode.h"
#include "image/program_image.h"
#include "image/records.h"
#include "platform/console.h"
#include "platform/error_output.h"
#include "platform/file_system.h"

namespace treva {

// A source error: the message and where the lexer stood when it was found.
struct CompileError : std::runtime_error {
  CompileError(std::string message, int64_t lineNumber, std::string sourceLine, size_t position,
               SourcePlace place = {})
      : std::runtime_error(message),
        message(std::move(message)),
        lineNumber(lineNumber),
        sourceLine(std::move(sourceLine)),
        position(position),
        place(std::move(place)) {}
  std::string message;
  int64_t lineNumber;      // 1-based line in the current file; 0 after the last file
  std::string sourceLine;  // the line buffer
  size_t position;         // read position in the line buffer (caret width)
  SourcePlace place;       // the same place for the diagnostic line on standard error
};

class CompilerContext {
 public:
  // errors: standard error, or null to write nothing there.
  CompilerContext(platform::FileSystem& files, platform::Console& console,
                  std::vector<std::string> sourceList, std::ostream* errors = nullptr);

  platform::FileSystem& files;
  platform::Console& console;
  platform::ErrorOutput errors;  // "treva: " lines and diagnostics
  SourceWarnings warnings;

  // Source file names, sorted byte-wise, each once.
  std::vector<std::string> sourceList;

  SymbolTable globalTable;           // keywords, types, globals, vector components, functions
  SymbolTable fieldTable;            // fields and their vector components
  bool fieldTableInstalled = false;  // set at the end of pass 1
  // The keyword or type keyword spelled as the `length` characters at `name` (in any case),
  // or null; found by shape without a look-up in the tables.
  Symbol* KeywordNamed(const char* name, size_t length) const {
    if (length > kLongestKeyword) return nullptr;
    for (Symbol* keyword : KeywordsShaped(name[0], length))
      if (keyword != nullptr && NamesEqual(keyword->name, std::string_view(name, length)))
        return keyword;
    return nullptr;
  }
  // Whether a name of this initial letter and length may be a keyword or type keyword.
  bool MayBeKeyword(char initial, size_t length) const {
    return length <= kLongestKeyword && KeywordsShaped(initial, length)[0] != nullptr;
  }
  // Whether a name of this initial letter and length may be a keyword that starts a
  // declaration (VAR, OBJDATA or a type keyword); the initial must be a letter.
  bool MayStartDeclaration(char initial, size_t length) const {
    const size_t letter = static_cast<size_t>((initial | 0x20) - 'a');
    return length < 32 && ((declarationShapes_[letter] >> length) & 1u) != 0;
  }

  // The image being built: blocks 1, 2, 3, 5 and 6 grow as the passes go, from their
  // reserved starting entries; the header's codesysNumber and fieldSlotCount are set by
  // the passes; block 4 and the functions' numbers are filled in by the writer.
  image::ProgramImage program;

  StringPool stringPool;
  RealPool realPool;
  VectorPool vectorPool;

  // Functions in the order their definitions were met in pass 1 (numbering of block 4).
  std::vector<FunctionSymbol*> definedFunctions;

  Lexer lexer;

  // The function whose body pass 2 is compiling, with its parameters and locals.
  FunctionState currentFunction;

  // Counters, derived from the blocks.
  int32_t NextGlobalSlot() const { return static_cast<int32_t>(program.globalValues.size()); }
  int32_t NextStatement() const { return static_cast<int32_t>(program.statements.size()); }
  int32_t NextStringOffset() const { return static_cast<int32_t>(program.strings.size()); }

  // Stops the run with a source error at the lexer's current place. Never returns.
  [[noreturn]] void ReportError(std::string_view message);

  // The last global slot.
  static constexpr int32_t kMaxSlot = 65535;

  // Allocates the next global slots, initialised with the given 4-byte values (one per
  // slot), and returns the first. Refuses a slot beyond 65 535 ("Trop de variables
  // globales").
  uint16_t AllocateSlots(std::span<const uint32_t> values) {
    const uint16_t first = FirstNewSlot(static_cast<int64_t>(values.size()));
    for (uint32_t value : values) program.globalValues.push_back(value);
    return first;
  }
  // Allocates count zero slots and returns the first.
  uint16_t AllocateZeroSlots(int count) {
    const uint16_t first = FirstNewSlot(count);
    for (int i = 0; i < count; ++i) program.globalValues.push_back(0);
    return first;
  }

  // Appends one statement to block 1.
  void EmitStatement(image::Opcode op, uint16_t a, uint16_t b, uint16_t c) {
    program.statements.push_back(image::StatementRecord{image::Code(op), a, b, c});
  }
  // Overwrites operand a or b of an earlier statement (jump patching).
  void PatchOperandA(int32_t index, uint16_t value);
  void PatchOperandB(int32_t index, uint16_t value);

  void AppendGlobalDef(const image::DefRecord& record) { program.globalDefs.push_back(record); }
  void AppendFieldDef(const image::DefRecord& record) { program.fieldDefs.push_back(record); }

  // Console progress: the current file name right-aligned in 12 columns at column 1;
  // and the row cleared from column 1.
  void ShowFileName();
  void ClearProgressLine();

 private:
  static constexpr size_t kLongestKeyword = 8;
  // The keywords and type keywords of each shape: an initial letter (in either case) and a
  // length; no shape has more than two.
  using KeywordPair = std::array<Symbol*, 2>;
  const KeywordPair& KeywordsShaped(char initial, size_t length) const {
    static constexpr KeywordPair kNone{};
    const unsigned char letter = image::UpperCaseAscii(static_cast<unsigned char>(initial));
    if (letter < 'A' || letter > 'Z') return kNone;
    return keywordsByShape_[static_cast<size_t>(letter - 'A') * (kLongestKeyword + 1) + length];
  }
  std::array<KeywordPair, 26 * (kLongestKeyword + 1)> keywordsByShape_{};
  // Bit n of the entry of a letter: a keyword that starts a declaration has n characters
  // and that initial.
  std::array<uint32_t, 26> declarationShapes_{};

  // The first of count slots about to be allocated; refuses them, with "Trop de variables
  // globales", if the last would be beyond kMaxSlot.
  uint16_t FirstNewSlot(int64_t count) {
    const int32_t first = NextGlobalSlot();
    if (first + count - 1 > kMaxSlot) RefuseMoreSlots();
    return static_cast<uint16_t>(first);
  }
  [[noreturn]] void RefuseMoreSlots();
};

}  // namespace treva
