#include "decompiler/definition_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "decompiler/image_loader.h"
#include "decompiler/nodes.h"
#include "decompiler/solvi_context.h"
#include "image/records.h"
#include "platform/environment.h"
#include "tests/support/image_builder.h"
#include "tests/support/program_runner.h"

namespace solvi {
namespace {

using image::ValueType;
using testing_support::ImageBuilder;

constexpr uint8_t kSystem = image::kSystemFlag;

constexpr std::string_view kConsoleLines =
    "Définition des variables systèmes (!DATASYS.QC)\n"
    "Définition des variables globales (!GLOBALS.QC)\n"
    "Définition des variables d'objet (!OBJDATA.QC)\n";

// Lines joined with the CR LF that every output file uses.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

// Declares a Vector global as the compiler does: the vector, then its components.
void DefineVector(ImageBuilder& builder, uint16_t slot, const std::string& name,
                  uint8_t ownFlags = 0, uint8_t componentFlags = 0) {
  builder.Define(slot, ValueType::Vector, name, ownFlags);
  builder.Define(slot, ValueType::Real, name + "_x", componentFlags);
  builder.Define(uint16_t(slot + 1), ValueType::Real, name + "_y", componentFlags);
  builder.Define(uint16_t(slot + 2), ValueType::Real, name + "_z", componentFlags);
}

void AddField(ImageBuilder& builder, const std::string& name, ValueType type, uint16_t slot) {
  builder.fieldDefs.push_back(
      image::DefRecord{uint8_t(image::TypeCode(type)), 0, slot, builder.AddString(name)});
}

void AddVectorField(ImageBuilder& builder, const std::string& name, uint16_t slot) {
  AddField(builder, name, ValueType::Vector, slot);
  AddField(builder, name + "_x", ValueType::Real, slot);
  AddField(builder, name + "_y", ValueType::Real, uint16_t(slot + 1));
  AddField(builder, name + "_z", ValueType::Real, uint16_t(slot + 2));
}

// A function record named name, returning its position.
int32_t AddFunction(ImageBuilder& builder, const std::string& name) {
  image::FunctionRecord record;
  record.firstStatement = -1;
  record.nameOffset = builder.AddString(name);
  builder.functions.push_back(record);
  return int32_t(builder.functions.size() - 1);
}

// Loads an image into a context and runs the definition-file writers on it.
class DefinitionFilesTest : public ::testing::Test {
 protected:
  void Load(const std::string& bytes) {
    files_.AddFile("progs.dat", bytes);
    LoadImageFile(context_, "progs.dat");
    out_.str("");
  }

  void WriteAll() {
    WriteSystemFile(context_);
    WriteGlobalsFile(context_);
    WriteFieldsFile(context_);
  }

  std::string File(const std::string& name) const {
    auto it = files_.Files().find(name);
    return it == files_.Files().end() ? "(missing)" : it->second;
  }

  platform::MemoryFileSystem files_;
  std::ostringstream out_;
  platform::Console console_{out_, false};
  platform::Environment environment_{files_, console_, [] { return size_t{0}; }};
  SolviContext context_{environment_};
};

// An image laid out as the compiler lays one out: system globals, system functions, the
// first marker, the system field references, the second marker, then the user's slots.
TEST_F(DefinitionFilesTest, TwoMarkers) {
  ImageBuilder b;
  b.codesysNumber = 42;
  const int32_t think = AddFunction(b, "think");
  const int32_t spawn = AddFunction(b, "spawn");
  const int32_t main = AddFunction(b, "main");

  b.Define(b.AddRealSlot(0), ValueType::Real, "time", kSystem);
  const uint16_t origin = b.AddSlot();
  b.AddSlot();
  b.AddSlot();
  DefineVector(b, origin, "origin", kSystem, kSystem);
  b.Define(b.AddSlot(), ValueType::Object, "self", kSystem);
  b.Define(b.AddSlot(), ValueType::String, "netname", kSystem);
  b.Define(b.AddSlot(uint32_t(think)), ValueType::PFunc, "think", kSystem);
  b.Define(b.AddSlot(uint32_t(spawn)), ValueType::PFunc, "spawn", kSystem);
  b.Define(b.AddSlot(99), ValueType::PFunc, "broken", kSystem);  // no such function
  b.Define(b.AddSlot(), ValueType::Void, "nothing", 0);
  b.Define(b.AddSlot(), ValueType::Void, "end_sys_globals", kSystem);
  b.Define(b.AddSlot(0), ValueType::PObjData, "health", 0);
  b.Define(b.AddSlot(1), ValueType::PObjData, "velocity", 0);
  b.Define(b.AddSlot(), ValueType::Void, "end_sys_fields", kSystem);

  b.Define(b.AddRealSlot(0.5f), ValueType::Real, "score", kSystem);
  const uint16_t dir = b.AddRealSlot(0);
  b.AddRealSlot(0);
  b.AddRealSlot(1);
  DefineVector(b, dir, "dir", 0, kSystem);  // SYSTEM marks the components only
  b.Define(b.AddRealSlot(0), ValueType::Real, "zero");
  const int32_t text = b.AddString("hi\nyou");
  b.Define(b.AddSlot(uint32_t(text)), ValueType::String, "title");
  b.Define(b.AddSlot(0), ValueType::String, "empty");
  b.Define(b.AddSlot(), ValueType::Object, "target");
  b.Define(b.AddRealSlot(3), ValueType::Real, "IMMEDIATE");
  b.Define(b.AddSlot(4), ValueType::PObjData, "armor");
  b.Define(b.AddSlot(uint32_t(main)), ValueType::PFunc, "main");
  b.Define(b.AddRealSlot(std::numeric_limits<float>::quiet_NaN()), ValueType::Real, "notnum");
  b.Define(b.AddRealSlot(-0.0f), ValueType::Real, "negzero");
  const uint16_t zv = b.AddRealSlot(0);
  b.AddRealSlot(0);
  b.AddRealSlot(0);
  DefineVector(b, zv, "zv");
  const uint16_t local = b.AddRealSlot(0);
  b.Define(local, ValueType::Real, "local");
  const uint16_t temporary = b.AddSlot();
  const uint16_t flagged = b.AddRealSlot(-2);
  b.AddRealSlot(0);
  b.AddRealSlot(0);
  DefineVector(b, flagged, "flagged", kSystem, 0);        // only its own record says SYSTEM
  b.Define(b.AddRealSlot(2), ValueType::Vector, "last");  // its other cells lie outside

  AddField(b, "health", ValueType::Real, 0);
  AddVectorField(b, "velocity", 1);
  AddField(b, "armor", ValueType::Real, 4);
  AddVectorField(b, "aim", 5);
  AddField(b, "owner", ValueType::Object, 8);

  Load(b.Build());
  // What decompilation and printing leave: a call node in ReturnSlot, a node for a
  // temporary, and a local already declared by its function's header.
  context_.defIndex[image::kReturnSlot] = context_.Make<CallNode>(0, 2);
  context_.defIndex[temporary] = context_.Make<BinaryNode>(0, 2);
  context_.defIndex[local]->flags = kDeclaredMark;

  WriteAll();
  EXPECT_EQ(out_.str(), kConsoleLines);
  // A PFunc system global that is no function's own slot, and a Void one, are variables.
  EXPECT_EQ(File("!DATASYS.QC"), Lines({"CodeSys 42;",
                                        "",
                                        "Var  // Variables systèmes",
                                        "",
                                        "time : Real;",
                                        "origin : Vector;",
                                        "self : Object;",
                                        "netname : String;",
                                        "broken : PFunc;",
                                        "nothing : Void;",
                                        "",
                                        "Function  // Fonctions systèmes",
                                        "",
                                        "think;",
                                        "spawn;",
                                        "",
                                        "Objdata  // Champs systèmes",
                                        "",
                                        "health : Real;",
                                        "velocity : Vector;"}));
  EXPECT_EQ(File("!GLOBALS.QC"),
            Lines({"var", "", "score : Real = 0.5; system;", "dir : Vector = [0 0 1]; system;",
                   "zero : Real;", "title : String = \"hi|you\";", "empty : String;",
                   "target : Object;", "notnum : Real;", "negzero : Real = -0;", "zv : Vector;",
                   "flagged : Vector = [-2 0 0];", "last : Vector = [2 0 0];"}));
  EXPECT_EQ(File("!OBJDATA.QC"),
            Lines({"objdata", "", "armor : Real;", "aim : Vector;", "owner : Object;"}));
}

// With one marker there are no system fields, and the user globals are looked for from
// slot 1: the system variables, declared just before, are not repeated.
TEST_F(DefinitionFilesTest, SingleMarker) {
  ImageBuilder b;
  b.codesysNumber = -3;
  const int32_t think = AddFunction(b, "think");
  b.Define(b.AddSlot(), ValueType::Real, "time", kSystem);
  b.Define(b.AddSlot(uint32_t(think)), ValueType::PFunc, "think", kSystem);
  b.Define(b.AddSlot(), ValueType::Void, "end_sys_globals", kSystem);
  b.Define(b.AddSlot(0), ValueType::PObjData, "health");
  b.Define(b.AddRealSlot(2), ValueType::Real, "score");
  AddField(b, "health", ValueType::Real, 0);
  AddVectorField(b, "speed", 1);
  Load(b.Build());
  ASSERT_EQ(context_.endSysFields, 0);

  WriteAll();
  EXPECT_EQ(File("!DATASYS.QC"), Lines({"CodeSys -3;", "", "Var  // Variables systèmes", "",
                                        "time : Real;", "", "Function  // Fonctions systèmes", "",
                                        "think;", "", "Objdata  // Champs systèmes", ""}));
  EXPECT_EQ(File("!GLOBALS.QC"), Lines({"var", "", "score : Real = 2;"}));
  EXPECT_EQ(File("!OBJDATA.QC"), Lines({"objdata", "", "health : Real;", "speed : Vector;"}));
}

TEST_F(DefinitionFilesTest, NoMarker) {
  ImageBuilder b;
  const int32_t f = AddFunction(b, "f");
  b.Define(b.AddRealSlot(1), ValueType::Real, "a");
  b.Define(b.AddSlot(uint32_t(f)), ValueType::PFunc, "f");
  b.Define(b.AddSlot(), ValueType::String, "s", kSystem);
  Load(b.Build());

  WriteAll();
  EXPECT_EQ(File("!DATASYS.QC"),
            Lines({"CodeSys 0;", "", "Var  // Variables systèmes", "", "",
                   "Function  // Fonctions systèmes", "", "", "Objdata  // Champs systèmes", ""}));
  EXPECT_EQ(File("!GLOBALS.QC"), Lines({"var", "", "a : Real = 1;", "s : String; system;"}));
  EXPECT_EQ(File("!OBJDATA.QC"), Lines({"objdata", ""}));
}

// Only the 60 header bytes, every count 0: the files hold their fixed lines only.
TEST_F(DefinitionFilesTest, HeaderOnlyImage) {
  Load(std::string(60, '\0'));
  WriteAll();
  EXPECT_EQ(out_.str(), kConsoleLines);
  EXPECT_EQ(File("!DATASYS.QC"),
            Lines({"CodeSys 0;", "", "Var  // Variables systèmes", "", "",
                   "Function  // Fonctions systèmes", "", "", "Objdata  // Champs systèmes", ""}));
  EXPECT_EQ(File("!GLOBALS.QC"), Lines({"var", ""}));
  EXPECT_EQ(File("!OBJDATA.QC"), Lines({"objdata", ""}));
}

TEST(DefinitionFilesRunTest, WholeRunOnAHeaderOnlyImage) {
  platform::MemoryFileSystem files;
  files.AddFile("progs.dat", std::string(60, '\0'));
  testing_support::RunResult result = testing_support::RunSolviIn(files);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find(kConsoleLines), std::string::npos);
  EXPECT_EQ(files.Files().at("!GLOBALS.QC"), Lines({"var", ""}));
  EXPECT_EQ(files.Files().at("!OBJDATA.QC"), Lines({"objdata", ""}));
}

// The declarations of a compiled program come back as definition files that compile
// to the same image.
TEST(DefinitionFilesRunTest, DeclarationsCompileBackToTheSameImage) {
  platform::MemoryFileSystem files;
  files.AddFile("a.qc",
                "CODESYS 7;\n"
                "VAR time : REAL; origin : VECTOR; self : OBJECT; netname : STRING;\n"
                "FUNCTION think;\n"
                "OBJDATA health : REAL; velocity : VECTOR;\n"
                "VAR score : REAL = 0.5; SYSTEM; dir : VECTOR = [0 0 1]; SYSTEM;\n"
                "  title : STRING = \"hi|there\"; count : REAL; spot : VECTOR = [1 -2.5 0];\n"
                "OBJDATA armor : REAL; aim : VECTOR; owner : OBJECT;\n"
                "VOID FUNCTION think(); EXTERNAL -1;\n");
  ASSERT_EQ(testing_support::RunTrevaIn(files).exitCode, 0);
  ASSERT_EQ(testing_support::RunSolviIn(files).exitCode, 0);
  EXPECT_EQ(
      files.Files().at("!GLOBALS.QC"),
      Lines({"var", "", "score : Real = 0.5; system;", "dir : Vector = [0 0 1]; system;",
             "title : String = \"hi|there\";", "count : Real;", "spot : Vector = [1 -2.5 0];"}));
  ASSERT_EQ(testing_support::RunTrevaIn(files, {"again.dat"}).exitCode, 0);
  EXPECT_TRUE(files.Files().at("again.dat") == files.Files().at("progs.dat"));
}

// Field records are found by their full position, far beyond record 4095.
TEST_F(DefinitionFilesTest, ManyFieldRecords) {
  ImageBuilder b;
  std::string expected = Lines({"objdata", ""});
  for (uint16_t i = 0; i < 5000; ++i) {
    AddField(b, "f" + std::to_string(i), ValueType::Real, i);
    expected += Lines({"f" + std::to_string(i) + " : Real;"});
  }
  Load(b.Build());
  WriteFieldsFile(context_);
  EXPECT_EQ(File("!OBJDATA.QC"), expected);
}

// A system vector global whose component records are missing (the image ends at its
// slot), a named PFunc with an invalid value, and a field vector at the end of block 3.
TEST_F(DefinitionFilesTest, MalformedTablesAreReadWithinBounds) {
  ImageBuilder b;
  b.Define(b.AddRealSlot(5), ValueType::Vector, "sysvec", kSystem);
  b.Define(b.AddSlot(uint32_t(-1)), ValueType::PFunc, "nowhere", kSystem);
  b.Define(b.AddSlot(0x10000), ValueType::PFunc, "wraps", kSystem);  // low 16 bits: 0
  b.Define(b.AddSlot(), ValueType::Void, "end_sys_globals", kSystem);
  const uint16_t reference = b.AddSlot(0x10002);  // upper bits set: refers to no field
  b.Define(reference, ValueType::PObjData, "huge");
  b.Define(b.AddSlot(), ValueType::Void, "end_sys_fields", kSystem);
  b.Define(b.AddRealSlot(7), ValueType::Vector, "tail");
  AddField(b, "w", ValueType::Real, 2);
  AddField(b, "v", ValueType::Vector, 3);  // its component records are missing
  Load(b.Build());

  WriteAll();
  EXPECT_EQ(File("!DATASYS.QC"),
            Lines({"CodeSys 0;", "", "Var  // Variables systèmes", "", "sysvec : Vector;", "",
                   "Function  // Fonctions systèmes", "", "", "Objdata  // Champs systèmes", ""}));
  EXPECT_EQ(File("!GLOBALS.QC"), Lines({"var", "", "tail : Vector = [7 0 0];"}));
  EXPECT_EQ(File("!OBJDATA.QC"), Lines({"objdata", "", "w : Real;", "v : Vector;"}));
}

// The compiler may use every slot up to 65535: a count of 65536 slots, whose low 16 bits
// are 0, still has all its globals written.
TEST_F(DefinitionFilesTest, FullSlotRange) {
  ImageBuilder b;
  b.Define(b.AddRealSlot(1), ValueType::Real, "first");
  while (b.globals.size() < 65535) b.AddSlot();
  b.Define(b.AddRealSlot(4), ValueType::Real, "final");
  ASSERT_EQ(b.globals.size(), 65536u);
  Load(b.Build());
  WriteGlobalsFile(context_);
  EXPECT_EQ(File("!GLOBALS.QC"), Lines({"var", "", "first : Real = 1;", "final : Real = 4;"}));
}

TEST_F(DefinitionFilesTest, IsSystemFieldComparesTheWholeCell) {
  ImageBuilder b;
  b.Define(b.AddSlot(), ValueType::Void, "end_sys_globals", kSystem);
  b.Define(b.AddSlot(3), ValueType::PObjData, "a");
  b.Define(b.AddSlot(0x10005), ValueType::PObjData, "b");
  b.Define(b.AddSlot(7), ValueType::Real, "c");  // not a field reference
  b.Define(b.AddSlot(), ValueType::Void, "end_sys_fields", kSystem);
  const uint16_t user = b.AddSlot(9);
  b.Define(user, ValueType::PObjData, "d");  // beyond the second marker
  Load(b.Build());

  struct Case {
    uint16_t fieldSlot;
    bool system;
  };
  const Case cases[] = {{3, true}, {5, false}, {7, false}, {9, false}, {0, false}};
  for (const Case& c : cases) {
    image::DefRecord record{2, 0, c.fieldSlot, 0};
    EXPECT_EQ(IsSystemField(context_, record), c.system) << c.fieldSlot;
  }
}

// The value of a String global is a text offset: one outside the string block stops the
// run with a message and exit code 1 instead of being read as an empty text.
// A String value outside the string block is refused when the image is loaded, before the
// definition files are started.
TEST_F(DefinitionFilesTest, StringValueOutsideTheStringBlockStopsTheRun) {
  ImageBuilder b;
  b.Define(b.AddSlot(), ValueType::Void, "end_sys_globals", kSystem);
  b.Define(b.AddSlot(), ValueType::Void, "end_sys_fields", kSystem);
  b.Define(b.AddSlot(4000), ValueType::String, "title");
  try {
    Load(b.Build());
    ADD_FAILURE() << "the image was loaded";
  } catch (const SolviError& error) {
    EXPECT_EQ(error.message, "Image invalide : texte à la position 4000 hors du bloc des chaînes");
    EXPECT_EQ(error.exitCode, 1);
  }
  EXPECT_EQ(File("!GLOBALS.QC"), "(missing)");
}

TEST_F(DefinitionFilesTest, FailedWriteStopsTheRun) {
  Load(std::string(60, '\0'));
  files_.FailWritesTo("!GLOBALS.QC");
  WriteSystemFile(context_);
  EXPECT_THROW(WriteGlobalsFile(context_), SolviError);
}

}  // namespace
}  // namespace solvi
