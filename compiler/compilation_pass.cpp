#include "compiler/compilation_pass.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiler_context.h"
#include "compiler/declaration_pass.h"
#include "compiler/expression_compiler.h"
#include "compiler/statement_compiler.h"
#include "image/function_parameters.h"
#include "image/vector_notation.h"

// Grammar rules above the parsing functions: "x" is a token (keywords in any case),
// [ x ] optional, { x } repeated, a | b either; other words are rules or token kinds.

namespace treva {
namespace {

using image::ValueType;

class CompilationPassRunner {
 public:
  explicit CompilationPassRunner(CompilerContext& context)
      : context_(context), lexer_(context.lexer) {}

  // program = "CODESYS" real ";" group "FUNCTION" { function ";" } group
  //           { group | function-definition }
  void Run() {
    context_.console.WriteLine("Deuxième passe : compilation");
    lexer_.Reset();
    lexer_.Expect(TokenCode::TokCodesys);
    context_.program.header.codesysNumber = RoundedNumber();
    lexer_.Expect(TokenCode::TokReal);
    lexer_.Expect(TokenCode::TokSemicolon);

    SkipVariables(/*topLevel=*/true);  // the system VAR group

    lexer_.Expect(TokenCode::TokFunctionKw);
    while (lexer_.Code() == TokenCode::TokFunction) {
      const auto* function = static_cast<const FunctionSymbol*>(lexer_.Current().symbol);
      if (function->record.paramCount == kListedNotDefined)
        context_.ReportError("Fonction non définie");
      lexer_.Expect(TokenCode::TokFunction);
      lexer_.Expect(TokenCode::TokSemicolon);
    }

    for (;;) {
      SkipVariables(/*topLevel=*/true);
      for (;;) {
        TokenCode code = lexer_.Code();
        if (code == TokenCode::TokType) {
          CompileFunction();
          continue;
        }
        if (code == TokenCode::TokVar || code == TokenCode::TokObjdata) break;
        if (code == TokenCode::TokEnd) {
          context_.ClearProgressLine();
          return;
        }
        context_.ReportError("Symbole inattendu");
      }
    }
  }

 private:
  enum class Mode { Normal, External, Skip };

  // The current real literal rounded to the nearest integer, a half to the even
  // neighbour; a value that 32 signed bits cannot hold stops the compilation.
  int32_t RoundedNumber() {
    if (lexer_.Code() != TokenCode::TokReal) return 0;  // the caller's Expect reports it
    const double value = lexer_.Current().real;
    // The default rounding mode rounds to the nearest integer, ties to even.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
      context_.ReportError("Valeur hors limites");
    return static_cast<int32_t>(rounded);
  }

  // Passes over one declaration group, its keyword being the current token.
  // group = ( "VAR" | "OBJDATA" ) declaration { declaration }   (may be empty at the top level)
  // declaration = name ":" type [ "=" ( string | real | vector ) ] ";" [ "SYSTEM" ";" ]
  void SkipVariables(bool topLevel) {
    lexer_.Expect(TokenCode::TokNone);
    if (topLevel && EndsEmptyTopLevelGroup(lexer_.Code())) return;
    do {
      lexer_.Expect(TokenCode::TokNone);
      lexer_.Expect(TokenCode::TokColon);
      lexer_.Expect(TokenCode::TokType);
      if (lexer_.Code() == TokenCode::TokAssign) {
        lexer_.Expect(TokenCode::TokAssign);
        lexer_.Expect(TokenCode::TokNone);
      }
      lexer_.Expect(TokenCode::TokSemicolon);
      if (lexer_.Code() == TokenCode::TokSystem) {
        lexer_.Expect(TokenCode::TokSystem);
        lexer_.Expect(TokenCode::TokSemicolon);
      }
    } while (IsNameToken(lexer_.Code()));
  }

  // Passes over a block, "{" to its matching "}".
  // block = "{" { token | block } "}"
  void SkipBlock() {
    lexer_.Expect(TokenCode::TokLBrace);
    int64_t depth = 1;
    while (depth > 0) {
      switch (lexer_.Code()) {
        case TokenCode::TokEnd:
          context_.ReportError("Fin de fichier inattendue");
        case TokenCode::TokLBrace:
          ++depth;
          break;
        case TokenCode::TokRBrace:
          --depth;
          break;
        default:
          break;
      }
      lexer_.Expect(TokenCode::TokNone);
    }
  }

  // function-definition = header ( "EXTERNAL" real ";" | { group } block )   (VAR groups)
  void CompileFunction() {
    auto [function, mode] = CompileFunctionHeader();
    switch (mode) {
      case Mode::Skip:
        while (lexer_.Code() == TokenCode::TokVar) SkipVariables(/*topLevel=*/false);
        SkipBlock();
        return;
      case Mode::External:
        lexer_.Expect(TokenCode::TokExternal);
        function->record.firstStatement = RoundedNumber();
        lexer_.Expect(TokenCode::TokReal);
        lexer_.Expect(TokenCode::TokSemicolon);
        return;
      case Mode::Normal: {
        FunctionState& state = context_.currentFunction;
        while (lexer_.Code() == TokenCode::TokVar)
          DeclareVariables(context_, state.localTable, DeclKind::Local, state.Function());
        function->record.firstStatement = context_.NextStatement();
        ExpressionCompiler expressions(context_);
        CompileBlock(expressions);
        context_.EmitStatement(image::Opcode::EndFunction, 0, 0, 0);
        state.End();
        return;
      }
    }
  }

  // header = type "FUNCTION" function "(" [ parameter { ";" parameter } ] ")" ";"
  // parameter = name ":" type | "arg" | "vect"   (the last two in an EXTERNAL function only)
  std::pair<FunctionSymbol*, Mode> CompileFunctionHeader() {
    lexer_.Expect(TokenCode::TokType);
    if (lexer_.Code() != TokenCode::TokFunctionKw) context_.ReportError("\"func\" attendu");
    lexer_.Expect(TokenCode::TokFunctionKw);
    Symbol* symbol = lexer_.Current().symbol;
    lexer_.Expect(TokenCode::TokFunction);
    auto* function = static_cast<FunctionSymbol*>(symbol);

    // A function compiled earlier in this pass is being defined again: the declaration
    // pass passed over this definition, and so does this one.
    if (compiled_[function->slot]) {
      lexer_.Expect(TokenCode::TokLParen);
      while (lexer_.Code() != TokenCode::TokRParen) {
        if (lexer_.Code() == TokenCode::TokEnd) context_.ReportError("Fin de fichier inattendue");
        lexer_.Expect(TokenCode::TokNone);
      }
      lexer_.Expect(TokenCode::TokRParen);
      lexer_.Expect(TokenCode::TokSemicolon);
      return {function, Mode::Skip};
    }

    compiled_[function->slot] = true;

    image::FunctionRecord& record = function->record;
    record.nameOffset = context_.stringPool.Add(context_, function->name).offset;
    record.sourceFileOffset = SourceFileOffset();
    const Mode mode = record.firstStatement == kExternalMarker ? Mode::External : Mode::Normal;
    lexer_.Expect(TokenCode::TokLParen);
    record.firstLocalSlot = context_.NextGlobalSlot();
    if (mode == Mode::Normal) {
      record.localSlotCount = 0;
      context_.currentFunction.Begin(*function);
    }

    if (lexer_.Code() != TokenCode::TokRParen) {
      for (;;) {
        if (!IsNameToken(lexer_.Code())) context_.ReportError("Nom de paramètre attendu");
        // A name's text stays valid after the lexer has moved on.
        const std::string_view name = lexer_.Current().text;
        lexer_.Expect(TokenCode::TokNone);
        if (mode == Mode::External) {
          if (!NamesEqual(name, image::kOneSlotParameterName) &&
              !NamesEqual(name, image::kThreeSlotParameterName))
            context_.ReportError("\"arg\" ou \"vect\" attendu");
        } else {
          CompileParameter(name);
        }
        if (lexer_.Code() == TokenCode::TokRParen) break;
        lexer_.Expect(TokenCode::TokSemicolon);
      }
    }
    lexer_.Expect(TokenCode::TokRParen);
    lexer_.Expect(TokenCode::TokSemicolon);
    return {function, mode};
  }

  // The string offset of the lower-case name of the current file, added to the strings by
  // its first function definition.
  int32_t SourceFileOffset() {
    const std::string* file = lexer_.CurrentSource();
    if (file != sourceFile_) {
      sourceFile_ = file;
      sourceFileOffset_ = context_.stringPool.Add(context_, lexer_.CurrentFileName()).offset;
    }
    return sourceFileOffset_;
  }

  // One parameter of the function being compiled, its name read: ":" and the type.
  // parameter = name ":" type
  void CompileParameter(std::string_view name) {
    FunctionState& state = context_.currentFunction;
    lexer_.Expect(TokenCode::TokColon);
    const ValueType type = lexer_.Current().type;
    lexer_.Expect(TokenCode::TokType);
    const uint16_t size = image::SlotSize(type);
    const uint16_t slot = context_.AllocateZeroSlots(size);

    auto* parameter = state.localTable.Emplace<VariableSymbol>(name, type);
    parameter->slot = slot;
    context_.AppendGlobalDef(image::DefRecord{image::Code(type), 0, slot,
                                              context_.stringPool.Add(context_, name).offset});
    if (type == ValueType::Vector) {
      for (uint16_t k = 0; k < 3; ++k) {
        std::string componentName = image::VectorComponentName(name, k);
        auto* component = state.localTable.Emplace<VariableSymbol>(componentName, ValueType::Real);
        component->slot = static_cast<uint16_t>(slot + k);
        context_.AppendGlobalDef(
            image::DefRecord{image::Code(ValueType::Real), 0, component->slot,
                             context_.stringPool.Add(context_, componentName).offset});
      }
    }
    state.Function()->record.localSlotCount += size;
  }

  CompilerContext& context_;
  Lexer& lexer_;
  // Whether this pass has met the definition (with a body, or external) of the function of
  // each PFunc slot: every function has a slot of its own.
  std::vector<bool> compiled_ = std::vector<bool>(size_t{CompilerContext::kMaxSlot} + 1);
  // The string offset of the lower-case name of sourceFile_, a file that holds function
  // definitions.
  const std::string* sourceFile_ = nullptr;
  int32_t sourceFileOffset_ = 0;
};

}  // namespace

void CompilationPass(CompilerContext& context) {
  CompilationPassRunner(context).Run();
}

}  // namespace treva
