// Pass 1: declares the system section, globals, fields and function headers.
#pragma once

#include "compiler/symbols.h"
#include "image/records.h"

namespace treva {

class CompilerContext;

enum class DeclKind { SystemGlobal = 0, Global = 1, Field = 2, Local = 3 };

// Runs the declaration pass over the whole token stream.
void DeclarationPass(CompilerContext& context);

// Declares one VAR or OBJDATA group, the current token being its keyword; returns with
// the current token on the first token after the group. For Local, function is the
// function being compiled (its localSlotCount grows).
void DeclareVariables(CompilerContext& context, SymbolTable& table, DeclKind kind,
                      FunctionSymbol* function = nullptr);

// Writes the definition of a symbol just declared and sets its slot. A field's record
// goes to block 3 and the field gets a PObjData global holding its field slot; any other
// record goes to block 2.
void EmitDefinition(CompilerContext& context, VariableSymbol& symbol, DeclKind kind,
                    const image::DefRecord& record);

}  // namespace treva
