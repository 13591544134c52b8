/*
 * Tests the compiler's declaration pass. The pass reads the CODESYS section (system globals, the
 * FUNCTION list, system fields), then user VAR and OBJDATA groups and function headers, and
 * allocates global slots, definition records and texts for them. Some tests compile a whole source
 * and decode progs.dat to check the written layout. The fixture instead runs DeclarationPass alone
 * on a.qc and inspects the CompilerContext. LocalDeclarationTest then moves the lexer to one
 * function's locals and declares them the way the second pass does. Failures are thrown as
 * CompileError with a message, a line number and a caret position.
 */
#include "compiler/declaration_pass.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compiler_context.h"
#include "tests/compiler/treva_test_support.h"

namespace {

using image::DefRecord;
using image::ValueType;
using treva::CompileError;
using treva::CompilerContext;
using treva::DeclKind;
using treva::FunctionSymbol;
using treva::TokenCode;
using treva::VariableSymbol;
using treva_test::CompileSource;
using treva_test::DecodeImage;
using treva_test::kPrelude;

// The type codes of a definition record's type byte; kPObjData is the type of a global that stands
// for a field.
constexpr uint8_t kPFunc = 6, kVoid = 0, kReal = 2, kVector = 3, kPObjData = 5, kString = 1,
                  kObject = 4;

// Runs the declaration pass alone on one source and keeps the context for inspection.
class DeclarationPassTest : public ::testing::Test {
 protected:
  // Each call builds a new context, so a test may call it again after replacing files_.
  CompilerContext& Declare(std::string_view source) {
    files_.AddFile("a.qc", source);
    context_ =
        std::make_unique<CompilerContext>(files_, run_.Console(), std::vector<std::string>{"a.qc"});
    treva::DeclarationPass(*context_);
    return *context_;
  }
  // Returns the thrown error. If nothing is thrown, the test fails and a placeholder with line -1
  // is returned, so the caller's checks fail too.
  CompileError DeclareError(std::string_view source) {
    try {
      Declare(source);
      ADD_FAILURE() << "no error for " << source;
    } catch (const CompileError& error) {
      return error;
    }
    return CompileError("", -1, "", 0);
  }
  const std::vector<DefRecord>& GlobalDefs() const { return context_->program.globalDefs; }
  // Reads the zero-terminated text that starts at offset in the text block.
  std::string Text(int32_t offset) const {
    return std::string(context_->program.strings.c_str() + offset);
  }
  FunctionSymbol& Function(std::string_view name) const {
    // The cast gives null when the name is missing or is not a function; EXPECT_NE records that as
    // a failure.
    auto* symbol = dynamic_cast<FunctionSymbol*>(context_->globalTable.Lookup(name));
    EXPECT_NE(symbol, nullptr) << name;
    return *symbol;
  }
  VariableSymbol& Variable(treva::SymbolTable& table, std::string_view name) const {
    auto* symbol = dynamic_cast<VariableSymbol*>(table.Lookup(name));
    EXPECT_NE(symbol, nullptr) << name;
    return *symbol;
  }

  platform::MemoryFileSystem files_;
  testing_platform::MemoryEnvironment run_{files_};
  std::unique_ptr<CompilerContext> context_;
};

TEST(DeclarationImage, SystemSectionSlotLayout) {
  platform::MemoryFileSystem files;
  auto run = CompileSource(files,
                           "CODESYS 1; VAR clock : REAL; FUNCTION start; "
                           "OBJDATA weight : REAL; place : VECTOR;\n"
                           "VOID FUNCTION start(); { }\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto image = DecodeImage(files.Files().at("progs.dat"));
  // The two fields take 4 field slots: weight takes 1 and place takes 3. blockCount[6] is 37, one
  // past the last global slot used here (36).
  EXPECT_EQ(image.header.fieldSlotCount, 4);
  EXPECT_EQ(image.header.blockCount[6], 37);

  struct Expected {
    uint8_t type, flags;
    uint16_t slot;
    const char* name;
    int32_t value;
  };
  // Each field also gets a global of type kPObjData whose value is its field slot; place_x shares
  // place's slot 1. start's value is 1, its index among the function records. The two end_ markers
  // close the system globals and the system fields and carry flag 0x80, like the system variable
  // clock.
  const Expected globals[] = {
      {kReal, 0x80, 28, "clock", 0},           {kPFunc, 0, 29, "start", 1},
      {kVoid, 0x80, 30, "end_sys_globals", 0}, {kPObjData, 0, 31, "weight", 0},
      {kPObjData, 0, 32, "place", 1},          {kPObjData, 0, 33, "place_x", 1},
      {kPObjData, 0, 34, "place_y", 2},        {kPObjData, 0, 35, "place_z", 3},
      {kVoid, 0x80, 36, "end_sys_fields", 0},
  };
  ASSERT_GE(image.globalDefs.size(), 10u);
  // Record 0 of each definition block is empty.
  EXPECT_EQ(image.globalDefs[0], DefRecord{});
  for (size_t i = 0; i < std::size(globals); ++i) {
    const DefRecord& record = image.globalDefs[i + 1];
    EXPECT_EQ(record.type, globals[i].type) << globals[i].name;
    EXPECT_EQ(record.flags, globals[i].flags) << globals[i].name;
    EXPECT_EQ(record.slot, globals[i].slot) << globals[i].name;
    EXPECT_EQ(image.Text(record.nameOffset), globals[i].name);
    EXPECT_EQ(image.Int(globals[i].slot), globals[i].value) << globals[i].name;
  }
  // The reserved slots 0 to 27 all hold 0.
  for (uint16_t slot = 0; slot < 28; ++slot) EXPECT_EQ(image.Int(slot), 0) << slot;

  const Expected fields[] = {{kReal, 0, 0, "weight", 0},
                             {kVector, 0, 1, "place", 0},
                             {kReal, 0, 1, "place_x", 0},
                             {kReal, 0, 2, "place_y", 0},
                             {kReal, 0, 3, "place_z", 0}};
  // Five field records (weight, place and its three components) plus the empty record 0.
  ASSERT_EQ(image.fieldDefs.size(), 6u);
  EXPECT_EQ(image.fieldDefs[0], DefRecord{});
  for (size_t i = 0; i < std::size(fields); ++i) {
    const DefRecord& record = image.fieldDefs[i + 1];
    EXPECT_EQ(record.type, fields[i].type) << fields[i].name;
    EXPECT_EQ(record.flags, 0) << fields[i].name;
    EXPECT_EQ(record.slot, fields[i].slot) << fields[i].name;
    EXPECT_EQ(image.Text(record.nameOffset), fields[i].name);
  }

  // Texts in order of first use, IMMEDIATE first.
  EXPECT_EQ(image.strings.substr(0, 24), std::string("\0\0IMMEDIATE\0clock\0start\0", 24));
  ASSERT_EQ(image.functions.size(), 2u);
  EXPECT_EQ(image.Text(image.functions[1].nameOffset), "start");
}

TEST(DeclarationImage, UserGlobalsWithValuesAndSystemMarks) {
  platform::MemoryFileSystem files;
  // A SYSTEM after a declaration sets flag 0x80 on that variable. An initializer after "=" gives
  // its starting value.
  auto run = CompileSource(files, std::string(kPrelude) +
                                      "VAR x : REAL = 5; SYSTEM;\n"
                                      "  msg : STRING = \"hello|you\";\n"
                                      "  v : VECTOR = [1 -2 3.5]; SYSTEM;\n"
                                      "  o : OBJECT; w : VECTOR; n : REAL = -0.25;\n"
                                      "OBJDATA hp : REAL;\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto image = DecodeImage(files.Files().at("progs.dat"));

  DefRecord x = image.GlobalDef("x");
  EXPECT_EQ(x.type, kReal);
  EXPECT_EQ(x.flags, 0x80);
  EXPECT_EQ(image.Real(x.slot), 5.0f);

  DefRecord msg = image.GlobalDef("msg");
  EXPECT_EQ(msg.type, kString);
  EXPECT_EQ(msg.flags, 0);
  EXPECT_EQ(msg.slot, x.slot + 1);
  // The "|" in the literal is stored as a newline.
  EXPECT_EQ(image.Text(image.Int(msg.slot)), "hello\nyou");
  // The literal's text is stored before the variable's name.
  EXPECT_LT(image.Int(msg.slot), msg.nameOffset);

  DefRecord v = image.GlobalDef("v");
  EXPECT_EQ(v.type, kVector);
  EXPECT_EQ(v.flags, 0);  // the mark of a user vector is on its components only
  EXPECT_EQ(v.slot, msg.slot + 1);
  const char* components[] = {"v_x", "v_y", "v_z"};
  const float values[] = {1.0f, -2.0f, 3.5f};
  for (uint16_t k = 0; k < 3; ++k) {
    DefRecord component = image.GlobalDef(components[k]);
    EXPECT_EQ(component.type, kReal);
    EXPECT_EQ(component.flags, 0x80);
    EXPECT_EQ(component.slot, v.slot + k);
    // Each component takes its value from the vector literal, in order.
    EXPECT_EQ(image.Real(v.slot + k), values[k]);
  }

  DefRecord o = image.GlobalDef("o");
  EXPECT_EQ(o.type, kObject);
  EXPECT_EQ(o.slot, v.slot + 3);
  // A variable with no initializer starts at 0, and so does each component of w.
  EXPECT_EQ(image.Int(o.slot), 0);
  DefRecord w = image.GlobalDef("w");
  EXPECT_EQ(w.slot, o.slot + 1);
  // w has no SYSTEM, so its components carry no flag.
  EXPECT_EQ(image.GlobalDef("w_z").flags, 0);
  for (uint16_t k = 0; k < 3; ++k) EXPECT_EQ(image.Int(w.slot + k), 0);
  EXPECT_EQ(image.Real(image.GlobalDef("n").slot), -0.25f);

  // A user field continues the field slots after the system field sysf.
  EXPECT_EQ(image.FieldDef("hp").slot, 1);
  DefRecord hp = image.GlobalDef("hp");
  EXPECT_EQ(hp.type, kPObjData);
  // The global hp holds its field slot, 1.
  EXPECT_EQ(image.Int(hp.slot), 1);
  // Two field slots: the prelude's sysf and hp.
  EXPECT_EQ(image.header.fieldSlotCount, 2);
}

TEST(DeclarationImage, EmptyTopLevelGroupsDeclareNothing) {
  platform::MemoryFileSystem files;
  // Keywords are read in any case and "//" comments are skipped. Empty groups, including a
  // trailing VAR at end of file, add nothing, so only start and the two markers are defined.
  auto run = CompileSource(files,
                           "CodeSys 3;\nVar  // Variables systèmes\n\n"
                           "Function  // Fonctions systèmes\nstart;\n"
                           "Objdata  // Champs systèmes\n\n"
                           "var\n\nobjdata\n\nVoid function start();\n{\n}\n\nvar\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto image = DecodeImage(files.Files().at("progs.dat"));
  EXPECT_EQ(image.header.fieldSlotCount, 0);
  ASSERT_GE(image.globalDefs.size(), 4u);
  EXPECT_EQ(image.Text(image.globalDefs[1].nameOffset), "start");
  EXPECT_EQ(image.Text(image.globalDefs[2].nameOffset), "end_sys_globals");
  EXPECT_EQ(image.Text(image.globalDefs[3].nameOffset), "end_sys_fields");
  EXPECT_EQ(image.fieldDefs.size(), 1u);
}

TEST_F(DeclarationPassTest, EmptyGroupBeforeEveryAllowedFollower) {
  // Every group may be empty whatever follows it: VAR before FUNCTION, OBJDATA before VAR, VAR
  // before VAR, OBJDATA before a function header, and a final VAR at end of file.
  CompilerContext& context = Declare(
      "CODESYS 1; VAR FUNCTION start; OBJDATA VAR VAR OBJDATA OBJDATA REAL FUNCTION f(); { } "
      "VOID FUNCTION start(); { } VAR");
  EXPECT_EQ(context.NextGlobalSlot(), 28 + 4);  // start, marker, marker, f
  EXPECT_EQ(context.definedFunctions.size(), 2u);
}

TEST_F(DeclarationPassTest, FunctionHeaders) {
  // Parameters are either a name with a type or the words ARG and Vect. EXTERNAL gives a function
  // with no body.
  CompilerContext& context = Declare(std::string(kPrelude) +
                                     "REAL FUNCTION f(a : VECTOR; b : REAL); { RETURN a; }\n"
                                     "REAL FUNCTION g(ARG; Vect); EXTERNAL -3;\n"
                                     "VECTOR FUNCTION h(); VAR loc : REAL; { }\n"
                                     "VOID FUNCTION k(sysv : STRING; start : OBJECT); { }\n");
  // definedFunctions lists the prelude's start, then each header in source order.
  ASSERT_EQ(context.definedFunctions.size(), 5u);
  const char* order[] = {"start", "f", "g", "h", "k"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(context.definedFunctions[i]->name, order[i]);

  FunctionSymbol& f = Function("f");
  EXPECT_EQ(f.type, ValueType::Real);
  EXPECT_EQ(f.record.paramCount, 2);
  // paramSizes holds each parameter's slot count: VECTOR 3, REAL 1, and 0 for unused places.
  EXPECT_EQ(f.record.paramSizes, (std::array<uint8_t, 8>{3, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f.record.firstStatement, 0);
  EXPECT_EQ(f.record.nameOffset, 0);  // set by the second pass

  FunctionSymbol& g = Function("g");
  EXPECT_EQ(g.record.firstStatement, static_cast<int32_t>(0x80000000u));
  // ARG counts as one slot and Vect as three.
  EXPECT_EQ(g.record.paramSizes, (std::array<uint8_t, 8>{1, 3, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Function("h").type, ValueType::Vector);
  EXPECT_EQ(Function("k").record.paramCount, 2);

  // One PFunc global each, in order, and nothing for parameters or locals.
  // The prelude holds slots 28 to 32 (sysv, start, marker, sysf, marker).
  EXPECT_EQ(f.slot, 33);
  EXPECT_EQ(g.slot, 34);
  // f, g, h and k take slots 33 to 36, so 37 is next.
  EXPECT_EQ(context.NextGlobalSlot(), 37);
  std::vector<DefRecord> defs = GlobalDefs();
  // Record 0, the prelude's five records and the four functions make 10; defs[6] is f.
  ASSERT_EQ(defs.size(), 10u);
  EXPECT_EQ(defs[6], (DefRecord{kPFunc, 0, 33, defs[6].nameOffset}));
  EXPECT_EQ(Text(defs[6].nameOffset), "f");
  // The pass leaves nothing in the local table, though f has parameters and h has a local.
  EXPECT_EQ(context.currentFunction.localTable.Size(), 0u);
  EXPECT_TRUE(context.fieldTableInstalled);
}

TEST_F(DeclarationPassTest, ListedFunctionKeepsItsSlotAndTakesItsPlaceWhenDefined) {
  // Listed functions get their slots in the list: a is 28, first is 29, second is 30. Their
  // headers come later and in another order.
  CompilerContext& context = Declare(
      "CODESYS 1; VAR a : REAL; FUNCTION first; second; OBJDATA fld : REAL;\n"
      "REAL FUNCTION other(); { }\n"
      "VECTOR FUNCTION SECOND(x : REAL); { }\n"
      "VOID FUNCTION first(); EXTERNAL -1;\n");
  FunctionSymbol& second = Function("second");
  EXPECT_EQ(second.name, "second");  // the spelling of the list
  // Defining the function keeps the slot from the list, while type and parameters come from the
  // header.
  EXPECT_EQ(second.slot, 30);
  EXPECT_EQ(second.type, ValueType::Vector);
  EXPECT_EQ(second.record.paramCount, 1);
  EXPECT_EQ(Text(second.record.nameOffset), "second");
  // definedFunctions follows the order of definition (other, SECOND, first), not the order of the
  // list.
  ASSERT_EQ(context.definedFunctions.size(), 3u);
  EXPECT_EQ(context.definedFunctions[0]->name, "other");
  EXPECT_EQ(context.definedFunctions[1], &second);
  EXPECT_EQ(context.definedFunctions[2]->name, "first");
  // No new definition for a listed function.
  int named = 0;
  // Counts the records named "second", skipping those with no name offset.
  for (const DefRecord& record : GlobalDefs())
    if (record.nameOffset > 0 && Text(record.nameOffset) == "second") ++named;
  EXPECT_EQ(named, 1);
}

TEST_F(DeclarationPassTest, ListedButUndefinedFunctionKeepsItsMarker) {
  // A listed function that is never defined keeps the kListedNotDefined parameter count and does
  // not appear in definedFunctions.
  Declare("CODESYS 1; VAR a : REAL; FUNCTION never; OBJDATA fld : REAL;");
  EXPECT_EQ(Function("never").record.paramCount, treva::kListedNotDefined);
  EXPECT_TRUE(context_->definedFunctions.empty());
}

TEST_F(DeclarationPassTest, SecondDefinitionWithABodyIsPassedOver) {
  // The second f, with its locals and body, is skipped whole; f keeps type Real and one parameter,
  // and g after it is still read.
  CompilerContext& context = Declare(std::string(kPrelude) +
                                     "REAL FUNCTION f(a : REAL); { }\n"
                                     "VECTOR FUNCTION f(b : VECTOR; c : REAL); VAR z : REAL; { }\n"
                                     "REAL FUNCTION g(); { }\n");
  ASSERT_EQ(context.definedFunctions.size(), 3u);
  EXPECT_EQ(context.definedFunctions[2]->name, "g");
  EXPECT_EQ(Function("f").type, ValueType::Real);
  EXPECT_EQ(Function("f").record.paramCount, 1);
}

TEST_F(DeclarationPassTest, StrayTokensBetweenItemsArePassedOver) {
  // The stray tokens, and even "REAL x;", are passed over, and g is still defined.
  CompilerContext& context =
      Declare(std::string(kPrelude) + "; } ) 5 \"x\" REAL x; REAL FUNCTION g(); { }");
  EXPECT_EQ(context.definedFunctions.size(), 2u);
}

TEST_F(DeclarationPassTest, SystemVariablesAreFlaggedAndVoidLooksLikeAMarker) {
  // A VOID system variable gets a record of type 0 with flag 0x80, like the markers. pos takes
  // slots 29 to 31, and pos_x shares slot 29.
  CompilerContext& context =
      Declare("CODESYS 1; VAR nothing : VOID; pos : VECTOR; FUNCTION start; OBJDATA f : REAL;");
  std::vector<DefRecord> defs = GlobalDefs();
  EXPECT_EQ(defs[1], (DefRecord{kVoid, 0x80, 28, defs[1].nameOffset}));
  EXPECT_EQ(defs[2], (DefRecord{kVector, 0x80, 29, defs[2].nameOffset}));
  EXPECT_EQ(defs[3], (DefRecord{kReal, 0x80, 29, defs[3].nameOffset}));
  EXPECT_EQ(defs[5], (DefRecord{kReal, 0x80, 31, defs[5].nameOffset}));
  EXPECT_EQ(Text(defs[5].nameOffset), "pos_z");
  // Lookups ignore case, so "POS_Y" finds pos_y.
  EXPECT_EQ(Variable(context.globalTable, "POS_Y").slot, 30);
  EXPECT_EQ(Variable(context.globalTable, "pos").flags, 0x80);
}

TEST_F(DeclarationPassTest, ErrorsOfTheDeclarations) {
  struct Case {
    std::string source;
    const char* message;
    int64_t line;
  };
  const std::string p(kPrelude);  // five lines
  const Case cases[] = {
      {"VAR x : REAL;", "Symbole inattendu", 1},
      {"CODESYS x;", "Symbole inattendu", 1},
      {"CODESYS 3 ; FUNCTION", "VAR attendu", 1},
      {"CODESYS 1; VAR a : REAL; FUNCTION ; OBJDATA", "Nom de fonction attendu", 1},
      {"CODESYS 1; VAR a : REAL; FUNCTION a;", "Nom de fonction attendu", 1},
      {"CODESYS 1; VAR a : REAL; FUNCTION s; VAR", "OBJDATA attendu", 1},
      {"CODESYS 1; VAR ; FUNCTION s;", "Nom de variable déjà utilisé", 1},
      {"CODESYS 1; VAR a : REAL = 5; FUNCTION s;", "Ne peut initialiser cette variable", 1},
      {"CODESYS 1; VAR a : REAL; SYSTEM; FUNCTION s;", "SYSTEM non autorisé", 1},
      {"CODESYS 1; VAR a : REAL; FUNCTION s; OBJDATA f : REAL = 1;",
       "Ne peut initialiser cette variable", 1},
      {"CODESYS 1; VAR a : REAL; FUNCTION s; OBJDATA f : REAL; SYSTEM;", "SYSTEM non autorisé", 1},
      {"CODESYS 1; VAR a : REAL; FUNCTION s; OBJDATA f : POBJDATA;", "Symbole inattendu", 1},
      {p + "VAR ;", "Nom de variable déjà utilisé", 6},
      {p + "VAR 5", "Nom de variable déjà utilisé", 6},
      {p + "VAR sysv : REAL;", "Nom de variable déjà utilisé", 6},
      {p + "VAR x : REAL; start : REAL;", "Nom de variable déjà utilisé", 6},
      // A name read one token ahead is new when read, but the table holds it by now.
      {p + "VAR v : VECTOR; v_x : REAL;", "Nom de variable déjà utilisé", 6},
      {p + "VAR v : VECTOR = [1 2 3]; SYSTEM; V_Z : REAL;", "Nom de variable déjà utilisé", 6},
      {"CODESYS 1; VAR v : VECTOR; v_y : REAL; FUNCTION s;", "Nom de variable déjà utilisé", 1},
      {p + "VAR x REAL;", "Symbole inattendu", 6},
      {p + "VAR x : OBJECT = 5;", "Ne peut initialiser ce type de variable", 6},
      {p + "VAR x : PFUNC = 5;", "Ne peut initialiser ce type de variable", 6},
      {p + "VAR x : VOID = 5;", "Ne peut initialiser ce type de variable", 6},
      {p + "VAR x : REAL = \"a\";", "Symbole inattendu", 6},
      {p + "VAR x : VECTOR = 1;", "Symbole inattendu", 6},
      {p + "VAR x : REAL = 1 SYSTEM;", "Symbole inattendu", 6},
      {p + "REAL FUNCTION sysv(); { }", "Nom de fonction déjà utilisé", 6},
      {p + "REAL FUNCTION 5(); { }", "Nom de fonction déjà utilisé", 6},
      {p + "REAL FUNCTION f(5); { }", "Nom de paramètre attendu", 6},
      {p + "REAL FUNCTION f(a : REAL;); { }", "Nom de paramètre attendu", 6},
      {p + "REAL FUNCTION f(a); { }", "\"arg\" ou \"vect\" ou \":\" attendu", 6},
      {p + "REAL FUNCTION f(a : b); { }", "Symbole inattendu", 6},
      {p + "REAL FUNCTION f(arg; vect; arg; arg; arg; arg; arg; arg; arg); EXTERNAL 1;",
       "Trop de paramètres", 6},
      {p + "REAL FUNCTION f() { }", "Symbole inattendu", 6},
      {p + "REAL FUNCTION f(); EXTERNAL;", "Symbole inattendu", 6},
      {p + "REAL FUNCTION f(); EXTERNAL 1", "Symbole inattendu", 0},
      {p + "REAL FUNCTION f(); VAR x : REAL;", "Fin de fichier inattendue", 0},
      // A second definition may not end with EXTERNAL.
      {p + "VOID FUNCTION start(); EXTERNAL -1;\nREAL FUNCTION g(); { }",
       "Nom de fonction déjà utilisé", 6},
      {p + "VOID FUNCTION start(arg; vect); EXTERNAL 2;", "Nom de fonction déjà utilisé", 6},
      {p + "VOID FUNCTION start(a : REAL", "Fin de fichier inattendue", 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a new file system, so no a.qc is left over from the case before.
    files_ = platform::MemoryFileSystem();
    CompileError error = DeclareError(c.source);
    EXPECT_EQ(error.message, c.message) << c.source;
    EXPECT_EQ(error.lineNumber, c.line) << c.source;
  }
}

TEST_F(DeclarationPassTest, RedeclaredVectorComponentIsReportedAtItsName) {
  // v's components are already in the table when v_x is read, so the error is thrown there and the
  // caret falls after v_x.
  CompileError error = DeclareError(std::string(kPrelude) + "VAR v : VECTOR; v_x : REAL;");
  EXPECT_EQ(error.message, "Nom de variable déjà utilisé");
  EXPECT_EQ(error.sourceLine, "VAR v : VECTOR; v_x : REAL;");
  EXPECT_EQ(error.position, 20u);  // under the blank after v_x
}

TEST_F(DeclarationPassTest, FieldsAndGlobalsAreSeparateNameSpaces) {
  // A global may take the name of a field declared before it, a field's components
  // included, and the other way round for a local.
  CompilerContext& context = Declare(std::string(kPrelude) +
                                     "OBJDATA place : VECTOR; VAR place : REAL; place_x : STRING;");
  EXPECT_EQ(Variable(context.globalTable, "place").type, ValueType::Real);
  EXPECT_EQ(Variable(context.globalTable, "place_x").type, ValueType::String);
  EXPECT_EQ(Variable(context.fieldTable, "place").type, ValueType::Vector);
  EXPECT_EQ(Variable(context.fieldTable, "place_x").type, ValueType::Real);
}

TEST_F(DeclarationPassTest, ARepeatedFieldNameKeepsTheFirstField) {
  // The lexer does not look field names up while the fields are declared: a repeated
  // name is declared again, and the first field keeps the name.
  CompilerContext& context =
      Declare(std::string(kPrelude) + "OBJDATA hp : REAL; HP : VECTOR; hp_x : STRING;");
  // The first hp keeps the name, with slot 33, the first after the prelude's 28 to 32. HP takes
  // 34, so its component hp_x has 35 and keeps the name over the later hp_x.
  EXPECT_EQ(Variable(context.fieldTable, "hp").type, ValueType::Real);
  EXPECT_EQ(Variable(context.fieldTable, "hp").slot, 33);
  EXPECT_EQ(Variable(context.fieldTable, "hp_x").type, ValueType::Real);
  EXPECT_EQ(Variable(context.fieldTable, "hp_x").slot, 35);
  // Field slots: sysf, hp, HP's three and the second hp_x. Field records: record 0, sysf, hp, HP
  // and its three components, and hp_x.
  EXPECT_EQ(context.program.header.fieldSlotCount, 1 + 1 + 3 + 1);
  EXPECT_EQ(context.program.fieldDefs.size(), 1u + 1 + 1 + 4 + 1);
}

TEST_F(DeclarationPassTest, NinthParameterIsReportedAtItsName) {
  CompileError error = DeclareError(std::string(kPrelude) +
                                    "REAL FUNCTION f(a:REAL;b:REAL;c:REAL;d:REAL;e:REAL;"
                                    "f2:REAL;g:REAL;h:REAL;i:REAL); { }");
  EXPECT_EQ(error.message, "Trop de paramètres");
  // The caret stands at i, the ninth name.
  EXPECT_EQ(error.sourceLine.substr(error.position - 1, 3), "i:R");
}

TEST_F(DeclarationPassTest, TooManyGlobalSlots) {
  std::string source(kPrelude);
  source += "VAR\n";
  // Each VECTOR takes three slots, so these declarations pass the 65 536 mark.
  for (int i = 0; i < 21840; ++i) source += "v" + std::to_string(i) + " : VECTOR;\n";
  CompileError error = DeclareError(source);
  EXPECT_EQ(error.message, "Trop de variables globales");
  // v0 takes slots 33 to 35 on line 7; v21834 would end at slot 65 537. Its slots are
  // allocated after its ";", when the lexer already stands on the next line.
  EXPECT_EQ(error.lineNumber, 7 + 21834 + 1);
}

// Locals, as the second pass declares them before a function body.
class LocalDeclarationTest : public DeclarationPassTest {
 protected:
  // Declares the program with a function loc in b.qc whose locals are the given text,
  // then reads those local groups as the second pass does.
  FunctionSymbol& DeclareLocals(std::string_view locals) {
    // b.qc holds loc's header, the given locals and an empty body.
    files_.AddFile("b.qc", "VOID FUNCTION loc();\n" + std::string(locals) + "\n{ }\n");
    context_ = std::make_unique<CompilerContext>(files_, run_.Console(),
                                                 std::vector<std::string>{"a.qc", "b.qc"});
    treva::DeclarationPass(*context_);
    FunctionSymbol& function = Function("loc");
    // Restarts the lexer at the first file, then advances token by token until it stands on the
    // first VAR of b.qc.
    context_->lexer.Reset();
    while (context_->lexer.CurrentFileName() != "b.qc" ||
           context_->lexer.Code() != TokenCode::TokVar)
      context_->lexer.Expect(TokenCode::TokNone);
    // Declares each VAR group in turn until the lexer reaches something else, here the body's
    // brace.
    while (context_->lexer.Code() == TokenCode::TokVar)
      treva::DeclareVariables(*context_, context_->currentFunction.localTable, DeclKind::Local,
                              &function);
    return function;
  }
};

TEST_F(LocalDeclarationTest, LocalsTakeGlobalSlotsAndMayHideGlobalNames) {
  // a.qc must be in place before DeclareLocals, which declares both files.
  files_.AddFile("a.qc",
                 "CODESYS 1; VAR sysv : REAL; FUNCTION start; OBJDATA fld : REAL;\n"
                 "VOID FUNCTION start(); { }\n");
  FunctionSymbol& function =
      DeclareLocals("VAR a : REAL; v : VECTOR;\nVAR sysv : STRING; start : OBJECT; fld : REAL;");
  CompilerContext& context = *context_;
  // Seven slots: a, v's three, sysv, start and fld.
  EXPECT_EQ(function.record.localSlotCount, 7);
  EXPECT_EQ(context.lexer.Code(), TokenCode::TokLBrace);
  // Pass 1 used slots 28 to 33 (sysv, start, marker, fld, marker, loc).
  EXPECT_EQ(Variable(context.currentFunction.localTable, "a").slot, 34);
  EXPECT_EQ(Variable(context.currentFunction.localTable, "v").slot, 35);
  EXPECT_EQ(Variable(context.currentFunction.localTable, "v_z").slot, 37);
  // A local may take a global's name; it gets a new slot and none of the global's 0x80 flag.
  VariableSymbol& hidden = Variable(context.currentFunction.localTable, "sysv");
  EXPECT_EQ(hidden.type, ValueType::String);
  EXPECT_EQ(hidden.slot, 38);
  EXPECT_EQ(hidden.flags, 0);
  // A field's name may be used for a local too: sysv has 38, start 39, fld 40.
  EXPECT_EQ(Variable(context.currentFunction.localTable, "fld").slot, 40);
  EXPECT_EQ(context.NextGlobalSlot(), 41);
  std::vector<DefRecord> defs = GlobalDefs();
  // Pass 1 wrote 7 records (0, sysv, start, marker, fld, marker, loc); then the locals.
  ASSERT_EQ(defs.size(), 7u + 1 + 4 + 3);
  // defs[7] is a, defs[8] is v at slot 35, and defs[9] is v_x sharing that slot.
  EXPECT_EQ(defs[8], (DefRecord{kVector, 0, 35, defs[8].nameOffset}));
  EXPECT_EQ(defs[9], (DefRecord{kReal, 0, 35, defs[9].nameOffset}));
  EXPECT_EQ(Text(defs[11].nameOffset), "v_z");
  // The text "sysv" is stored once, for the global and the local alike.
  EXPECT_EQ(defs[12], (DefRecord{kString, 0, 38, defs[1].nameOffset}));
  EXPECT_EQ(context.program.fieldDefs.size(), 2u);  // locals never reach block 3
}

TEST_F(LocalDeclarationTest, LocalErrors) {
  struct Case {
    const char* locals;
    const char* message;
  };
  const Case cases[] = {
      {"VAR {", "Nom de variable déjà utilisé"},
      {"VAR VAR a : REAL;", "Nom de variable déjà utilisé"},
      {"VAR a : REAL; a : VECTOR;", "Nom de variable déjà utilisé"},
      {"VAR v : VECTOR; x : REAL; V_X : REAL;", "Nom de variable déjà utilisé"},
      {"VAR v : VECTOR; v_x : REAL;", "Nom de variable déjà utilisé"},
      {"VAR v : VECTOR; sysv : REAL; v_z : VECTOR;", "Nom de variable déjà utilisé"},
      {"VAR v : VECTOR; VAR v_y : REAL;", "Nom de variable déjà utilisé"},
      {"VAR a : REAL; b : STRING; A : REAL;", "Nom de variable déjà utilisé"},
      {"VAR a : REAL; v : VECTOR; w : VECTOR; v_x : REAL;", "Nom de variable déjà utilisé"},
      {"VAR a : REAL = 1;", "Ne peut initialiser cette variable"},
      {"VAR a : REAL; SYSTEM;", "SYSTEM non autorisé"},
  };
  for (const Case& c : cases) {
    files_ = platform::MemoryFileSystem();
    // a.qc is added again to each new file system, since DeclareLocals adds only b.qc.
    files_.AddFile("a.qc", kPrelude);
    try {
      DeclareLocals(c.locals);
      ADD_FAILURE() << "no error for " << c.locals;
    } catch (const CompileError& error) {
      EXPECT_EQ(error.message, c.message) << c.locals;
    }
  }
}

}  // namespace
