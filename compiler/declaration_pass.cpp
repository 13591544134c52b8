#include "compiler/declaration_pass.h"

#include <array>
#include <string>

#include "compiler/compiler_context.h"
#include "image/function_parameters.h"
#include "image/vector_notation.h"

// Grammar rules above the parsing functions: "x" is a token (keywords in any case),
// [ x ] optional, { x } repeated, a | b either; other words are rules or token kinds.

namespace treva {
namespace {

using image::ValueType;

// Whether the current token may name the next declaration of a group. A name is
// classified when it is read, one token ahead, so a name that the declaration before it
// has just added to the table (v_x after v : VECTOR;) still arrives as a new name; it is
// refused as the lexer would have refused it a moment later, instead of being declared
// again under a name that keeps meaning the earlier symbol. A declaration adds its own
// name before the next name is read, and only a vector's components after it, so the
// table is searched only after a vector. Field names are not looked up by the lexer while
// the field table is filled, so a field group keeps its rule: any new name, the first
// declaration of a name being the one that counts.
bool IsAllowedDeclarationName(const CompilerContext& context, const SymbolTable& table,
                              DeclKind kind, bool afterVector) {
  const Token& token = context.lexer.Current();
  if (token.code == TokenCode::TokNewName)
    return kind == DeclKind::Field || !(afterVector && table.Contains(token.text));
  if (kind != DeclKind::Local) return false;
  switch (token.code) {
    case TokenCode::TokVariable:
      return !context.currentFunction.localTable.Contains(token.symbol->name);
    case TokenCode::TokField:
    case TokenCode::TokFunction:
      return true;
    default:
      return false;
  }
}

// Appends a marker definition (Void, system flag) with a zero slot of its own.
void EmitMarker(CompilerContext& context, std::string_view name) {
  image::DefRecord record{image::Code(ValueType::Void), image::kSystemFlag,
                          static_cast<uint16_t>(context.NextGlobalSlot()),
                          context.stringPool.Add(context, name).offset};
  context.AppendGlobalDef(record);
  context.AllocateZeroSlots(1);
}

// The system FUNCTION list: names of functions that must be defined later.
// system-functions = name ";" { name ";" }
void DeclareSystemFunctions(CompilerContext& context) {
  Lexer& lexer = context.lexer;
  while (lexer.Code() == TokenCode::TokNewName) {
    const std::string_view name = lexer.Current().text;
    FunctionSymbol* function = context.globalTable.Emplace<FunctionSymbol>(name, ValueType::Void);
    function->record = image::FunctionRecord{};
    function->slot = static_cast<uint16_t>(context.NextGlobalSlot());
    int32_t nameOffset = context.stringPool.Add(context, name).offset;
    context.AppendGlobalDef(
        image::DefRecord{image::Code(ValueType::PFunc), 0, function->slot, nameOffset});
    function->record.nameOffset = nameOffset;
    function->record.paramCount = kListedNotDefined;
    context.AllocateZeroSlots(1);
    lexer.Expect(TokenCode::TokNewName);
    lexer.Expect(TokenCode::TokSemicolon);
  }
}

// Passes over the tokens of a definition up to the "{" of its body.
void SkipToBody(CompilerContext& context, bool secondDefinition) {
  Lexer& lexer = context.lexer;
  while (lexer.Code() != TokenCode::TokLBrace) {
    if (lexer.Code() == TokenCode::TokEnd) context.ReportError("Fin de fichier inattendue");
    // A second definition may not end with EXTERNAL: it has no body to pass over.
    if (secondDefinition && lexer.Code() == TokenCode::TokExternal)
      context.ReportError("Nom de fonction déjà utilisé");
    lexer.Skip();
  }
}

// The parameter list of a function header, from the token after "(" to ")" excluded.
// parameters = [ parameter { ";" parameter } ]
// parameter = name ":" type | "arg" | "vect"
void DeclareParameters(CompilerContext& context, FunctionSymbol& function) {
  Lexer& lexer = context.lexer;
  if (lexer.Code() == TokenCode::TokRParen) return;
  image::FunctionRecord& record = function.record;
  for (;;) {
    if (!IsNameToken(lexer.Code())) context.ReportError("Nom de paramètre attendu");
    ++record.paramCount;
    if (record.paramCount > image::kMaxParameters) context.ReportError("Trop de paramètres");
    std::string name(lexer.Current().text);
    lexer.Expect(TokenCode::TokNone);
    uint16_t size = 0;
    if (lexer.Code() == TokenCode::TokColon) {
      lexer.Expect(TokenCode::TokColon);
      ValueType type = lexer.Current().type;
      lexer.Expect(TokenCode::TokType);
      size = image::SlotSize(type);
    } else if (NamesEqual(name, image::kOneSlotParameterName)) {
      size = 1;
    } else if (NamesEqual(name, image::kThreeSlotParameterName)) {
      size = 3;
    } else {
      context.ReportError("\"arg\" ou \"vect\" ou \":\" attendu");
    }
    record.paramSizes[static_cast<size_t>(record.paramCount - 1)] = static_cast<uint8_t>(size);
    if (lexer.Code() == TokenCode::TokRParen) return;
    lexer.Expect(TokenCode::TokSemicolon);
  }
}

// A function definition, the current token being its return type.
// function-definition = type [ "FUNCTION" name "(" parameters ")" ";"
//                       ( "EXTERNAL" real ";" | { token } "{" ) ]
void DeclareFunction(CompilerContext& context) {
  Lexer& lexer = context.lexer;
  ValueType returnType = lexer.Current().type;
  lexer.Expect(TokenCode::TokType);
  if (lexer.Code() != TokenCode::TokFunctionKw) return;  // the second pass reports it
  lexer.Expect(TokenCode::TokFunctionKw);

  FunctionSymbol* function = nullptr;
  const Token& token = lexer.Current();
  if (token.code == TokenCode::TokFunction) {
    function = static_cast<FunctionSymbol*>(token.symbol);
    if (function->record.paramCount != kListedNotDefined) {
      const SourcePlace place = CurrentPlace(context);
      SkipToBody(context, /*secondDefinition=*/true);
      context.warnings.SecondDefinitionPassedOver(*function, place);
      return;
    }
    function->type = returnType;
    function->record.paramCount = 0;
  } else if (token.code == TokenCode::TokNewName) {
    uint16_t slot = static_cast<uint16_t>(context.NextGlobalSlot());
    context.AppendGlobalDef(image::DefRecord{image::Code(ValueType::PFunc), 0, slot,
                                             context.stringPool.Add(context, token.text).offset});
    function = context.globalTable.Emplace<FunctionSymbol>(token.text, returnType);
    function->record = image::FunctionRecord{};
    function->slot = slot;
    context.AllocateZeroSlots(1);
  } else {
    context.ReportError("Nom de fonction déjà utilisé");
  }

  context.definedFunctions.push_back(function);
  const SourcePlace place = CurrentPlace(context);
  lexer.Expect(TokenCode::TokNone);
  lexer.Expect(TokenCode::TokLParen);
  DeclareParameters(context, *function);
  lexer.Expect(TokenCode::TokRParen);
  lexer.Expect(TokenCode::TokSemicolon);

  const bool external = lexer.Code() == TokenCode::TokExternal;
  context.warnings.FunctionDefined(*function, place, external);
  if (external) {
    function->record.firstStatement = kExternalMarker;
    lexer.Expect(TokenCode::TokExternal);
    lexer.Expect(TokenCode::TokReal);
    lexer.Expect(TokenCode::TokSemicolon);
    return;
  }
  SkipToBody(context, /*secondDefinition=*/false);
}

// The initial value after "=" of a user global, as one 4-byte value per slot.
std::array<uint32_t, 3> ReadInitialValue(CompilerContext& context, ValueType type) {
  Lexer& lexer = context.lexer;
  const Token& token = lexer.Current();
  std::array<uint32_t, 3> value{};
  switch (type) {
    case ValueType::String:
      if (token.code == TokenCode::TokString)
        value[0] = static_cast<uint32_t>(context.stringPool.Add(context, token.text).offset);
      lexer.Expect(TokenCode::TokString);
      break;
    case ValueType::Real:
      if (token.code == TokenCode::TokReal) value[0] = image::FloatBits(token.real);
      lexer.Expect(TokenCode::TokReal);
      break;
    case ValueType::Vector:
      if (token.code == TokenCode::TokVector)
        for (size_t k = 0; k < 3; ++k) value[k] = image::FloatBits(token.vector[k]);
      lexer.Expect(TokenCode::TokVector);
      break;
    default:
      context.ReportError("Ne peut initialiser ce type de variable");
  }
  return value;
}

}  // namespace

void EmitDefinition(CompilerContext& context, VariableSymbol& symbol, DeclKind kind,
                    const image::DefRecord& record) {
  if (kind == DeclKind::Field) {
    context.AppendFieldDef(record);
    uint32_t fieldSlot = record.slot;
    uint16_t slot = context.AllocateSlots({&fieldSlot, 1});
    context.AppendGlobalDef(
        image::DefRecord{image::Code(ValueType::PObjData), 0, slot, record.nameOffset});
    symbol.slot = slot;
    return;
  }
  context.AppendGlobalDef(record);
  symbol.slot = record.slot;
}

// group = ( "VAR" | "OBJDATA" ) declaration { declaration }   (may be empty at the top level)
// declaration = name ":" type [ "=" ( string | real | vector ) ] ";" [ "SYSTEM" ";" ]
void DeclareVariables(CompilerContext& context, SymbolTable& table, DeclKind kind,
                      FunctionSymbol* function) {
  Lexer& lexer = context.lexer;
  lexer.Expect(TokenCode::TokNone);
  if (kind != DeclKind::Local && EndsEmptyTopLevelGroup(lexer.Code())) return;

  ValueType type = ValueType::Void;  // at the top of the loop, the type of the one before
  do {
    if (!IsAllowedDeclarationName(context, table, kind, type == ValueType::Vector))
      context.ReportError("Nom de variable déjà utilisé");
    const std::string_view name = lexer.Current().text;  // valid after the lexer moves on
    lexer.Expect(TokenCode::TokNone);
    lexer.Expect(TokenCode::TokColon);

    type = lexer.Current().type;
    VariableSymbol* symbol = table.Emplace<VariableSymbol>(name, type);
    lexer.Expect(TokenCode::TokType);
    const uint16_t size = image::SlotSize(type);
    if (kind == DeclKind::Local && function != nullptr) function->record.localSlotCount += size;

    std::array<uint32_t, 3> value{};
    if (lexer.Code() == TokenCode::TokAssign) {
      if (kind != DeclKind::Global) context.ReportError("Ne peut initialiser cette variable");
      lexer.Expect(TokenCode::TokAssign);
      value = ReadInitialValue(context, type);
    }
    lexer.Expect(TokenCode::TokSemicolon);

    uint8_t flags = kind == DeclKind::SystemGlobal ? image::kSystemFlag : 0;
    if (lexer.Code() == TokenCode::TokSystem) {
      if (kind != DeclKind::Global) context.ReportError("SYSTEM non autorisé");
      lexer.Expect(TokenCode::TokSystem);
      lexer.Expect(TokenCode::TokSemicolon);
      flags = image::kSystemFlag;
    }
    symbol->flags = flags;

    uint16_t slot = 0;
    if (kind == DeclKind::Field) {
      slot = static_cast<uint16_t>(context.program.header.fieldSlotCount);
      context.program.header.fieldSlotCount += size;
    } else {
      slot = context.AllocateSlots(std::span<const uint32_t>(value.data(), size));
    }

    image::DefRecord record{image::Code(type), flags, slot,
                            context.stringPool.Add(context, name).offset};
    if (type != ValueType::Vector) {
      EmitDefinition(context, *symbol, kind, record);
    } else {
      if (kind == DeclKind::Global) record.flags = 0;
      EmitDefinition(context, *symbol, kind, record);
      for (uint16_t k = 0; k < 3; ++k) {
        std::string componentName = image::VectorComponentName(name, k);
        auto* component = table.Emplace<VariableSymbol>(componentName, ValueType::Real);
        component->flags = flags;
        image::DefRecord componentRecord{image::Code(ValueType::Real), flags,
                                         static_cast<uint16_t>(slot + k),
                                         context.stringPool.Add(context, componentName).offset};
        EmitDefinition(context, *component, kind, componentRecord);
      }
    }
  } while (IsNameToken(lexer.Code()));
}

// program = "CODESYS" real ";" group "FUNCTION" system-functions group
//           { group | function-definition | token }
void DeclarationPass(CompilerContext& context) {
  Lexer& lexer = context.lexer;
  context.console.WriteLine("Première passe : analyse");
  context.fieldTableInstalled = false;
  lexer.Reset();
  context.program.header.fieldSlotCount = 0;
  context.fieldTable.Clear();

  lexer.Expect(TokenCode::TokCodesys);
  lexer.Expect(TokenCode::TokReal);
  lexer.Expect(TokenCode::TokSemicolon);

  if (lexer.Code() != TokenCode::TokVar) context.ReportError("VAR attendu");
  DeclareVariables(context, context.globalTable, DeclKind::SystemGlobal);

  lexer.Expect(TokenCode::TokFunctionKw);
  if (lexer.Code() != TokenCode::TokNewName) context.ReportError("Nom de fonction attendu");
  DeclareSystemFunctions(context);
  EmitMarker(context, image::kEndSysGlobalsName);

  if (lexer.Code() != TokenCode::TokObjdata) context.ReportError("OBJDATA attendu");
  DeclareVariables(context, context.fieldTable, DeclKind::Field);
  EmitMarker(context, image::kEndSysFieldsName);

  while (lexer.Code() != TokenCode::TokEnd) {
    switch (lexer.Code()) {
      case TokenCode::TokVar:
        DeclareVariables(context, context.globalTable, DeclKind::Global);
        break;
      case TokenCode::TokObjdata:
        DeclareVariables(context, context.fieldTable, DeclKind::Field);
        break;
      case TokenCode::TokType:
        DeclareFunction(context);
        break;
      default:
        lexer.SkipToDeclaration();
    }
  }

  context.ClearProgressLine();
  context.fieldTableInstalled = true;
}

}  // namespace treva
