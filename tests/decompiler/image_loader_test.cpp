#include "decompiler/image_loader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "decompiler/solvi.h"
#include "decompiler/solvi_context.h"
#include "image/records.h"
#include "platform/environment.h"
#include "tests/support/image_builder.h"
#include "tests/support/program_runner.h"

namespace {

using image::ValueType;
using testing_support::ImageBuilder;

// One load of an image stored as progs.dat in memory: the exit code the loader stopped
// with (-1 when it loaded), the console output and the loaded tables.
struct LoadedImage {
  explicit LoadedImage(const std::string& bytes) {
    files.AddFile("progs.dat", bytes);
    try {
      solvi::LoadImageFile(context, "progs.dat");
    } catch (const solvi::SolviError& error) {
      code = solvi::ReportStop(console, error);
    }
  }
  platform::MemoryFileSystem files;
  std::ostringstream out;
  platform::Console console{out, false};
  platform::Environment environment{files, console, [] { return size_t{0}; }};
  solvi::SolviContext context{environment};
  int code = -1;
};

// Loads an image from an in-memory file system and keeps what the console received.
class LoaderTest : public ::testing::Test {
 protected:
  // Runs the loader; returns the exit code it stopped with, or -1 when it loaded.
  int Load(const std::string& path = "progs.dat") {
    try {
      solvi::LoadImageFile(context, path);
    } catch (const solvi::SolviError& error) {
      return solvi::ReportStop(console, error);
    }
    return -1;
  }
  std::string Output() const { return out.str(); }
  const solvi::DefNode* NodeAt(uint16_t slot) const {
    return dynamic_cast<const solvi::DefNode*>(context.defIndex.at(slot));
  }

  platform::MemoryFileSystem files;
  std::ostringstream out;
  platform::Console console{out, false};
  platform::Environment environment{files, console, [] { return size_t{0}; }};
  solvi::SolviContext context{environment};
};

// The command line is read by the run before the loader: the usage line, or the image path.
TEST(SolviCommandLine, UsageRequests) {
  struct Case {
    const char* argument;
    bool usage;
  };
  const Case cases[] = {{"-h", true}, {"-", true},           {"?", true},    {"/?", true},
                        {"/h", true}, {"/tmp/x.dat", false}, {"x-y", false}, {"progs?.dat", false}};
  for (const Case& c : cases) {
    platform::MemoryFileSystem files;
    const testing_support::RunResult run = testing_support::RunSolviIn(files, {c.argument});
    if (c.usage) {
      EXPECT_EQ(run.exitCode, 0) << c.argument;
      EXPECT_EQ(run.output, "Syntaxe :  SOLVI <chemin d'accès\\progs.dat>\n") << c.argument;
    } else {
      EXPECT_EQ(run.exitCode, 1) << c.argument;
      EXPECT_EQ(run.output, std::string(c.argument) + " non trouvé.\n") << c.argument;
    }
  }
}

TEST_F(LoaderTest, MissingDefaultImage) {
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(Output(), "progs.dat non trouvé.\n");
}

TEST_F(LoaderTest, ImageShorterThanItsHeaderIsNotFound) {
  files.AddFile("short.dat", std::string(59, '\0'));
  EXPECT_EQ(Load({"short.dat"}), 1);
  EXPECT_EQ(Output(), "short.dat non trouvé.\n");
}

TEST_F(LoaderTest, HeaderWithAllCountsZeroLoadsEmpty) {
  std::string bytes(60, '\0');
  bytes[0] = 6;
  files.AddFile("progs.dat", bytes);
  EXPECT_EQ(Load(), -1);
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(context.functionList.empty());
  EXPECT_TRUE(context.stringBlock.empty());
  EXPECT_TRUE(context.defIndex.empty());
  EXPECT_EQ(context.endSysGlobals, 0);
  EXPECT_EQ(context.endSysFields, 0);
  ASSERT_EQ(context.bodyList.size(), 1u);
  EXPECT_TRUE(context.bodyList[0].empty());
}

TEST_F(LoaderTest, LoadsTablesAndKeepsTheFirstDefinitionOfASlot) {
  ImageBuilder builder;
  builder.version = 9;  // not checked
  uint16_t v = builder.AddSlot(0);
  builder.AddSlot(0);
  builder.AddSlot(0);
  uint16_t x = builder.AddRealSlot(2.5f);
  builder.Define(v, ValueType::Vector, "v");
  builder.Define(v, ValueType::Real, "v_x");
  builder.Define(v + 1, ValueType::Real, "v_y");
  builder.Define(v + 2, ValueType::Real, "v_z", 0x80);
  builder.Define(x, ValueType::Real, "x");
  builder.Define(x, ValueType::String, "second");
  builder.functions.push_back(image::FunctionRecord{-3, 40, 0, 0, 2, 0, 1, {3}});
  files.AddFile("p.dat", builder.Build());

  ASSERT_EQ(Load({"p.dat"}), -1);
  EXPECT_EQ(context.imageName, "p.dat");
  ASSERT_EQ(context.functionList.size(), 2u);
  EXPECT_EQ(context.functionList[1].firstStatement, -3);
  EXPECT_EQ(context.stringBlock.substr(2, 10), std::string("IMMEDIATE\0", 10));
  ASSERT_EQ(context.globalValues.size(), 32u);
  EXPECT_EQ(context.globalValues[x], image::FloatBits(2.5f));

  const solvi::DefNode* vector = NodeAt(v);
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(vector->type, image::TypeCode(ValueType::Vector));
  EXPECT_EQ(vector->index, -1);
  EXPECT_EQ(context.stringBlock.c_str() + vector->name, std::string("v"));
  EXPECT_EQ(context.stringBlock.c_str() + NodeAt(v + 1)->name, std::string("v_y"));
  EXPECT_EQ(NodeAt(v + 2)->flags, 0x80);
  EXPECT_EQ(context.stringBlock.c_str() + NodeAt(x)->name, std::string("x"));
  EXPECT_EQ(NodeAt(x)->type, image::TypeCode(ValueType::Real));
  EXPECT_EQ(NodeAt(x)->flags, 0);
  EXPECT_EQ(context.defIndex[0], nullptr);
}

TEST_F(LoaderTest, MarkersByTypeFlagsAndName) {
  struct Case {
    std::vector<int> markerSlots;  // slots of Void system definitions, in block order
    uint16_t endSysGlobals;
    uint16_t endSysFields;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{30}, 30, 0},
      {{30, 31}, 30, 31},
      {{30, 31, 33}, 30, 33},  // every later marker overwrites the end of the fields
      {{0, 31, 32}, 31, 32},   // a first marker at slot 0 counts as unset
  };
  for (const Case& c : cases) {
    ImageBuilder builder;
    for (int i = 0; i < 8; ++i) builder.AddSlot();
    // The name, not the place, tells the markers apart: their order decides.
    bool first = true;
    for (int slot : c.markerSlots) {
      builder.Define(static_cast<uint16_t>(slot), ValueType::Void,
                     first ? "end_sys_fields" : "end_sys_globals", 0x80);
      first = false;
    }
    builder.Define(29, ValueType::Void, "not_a_marker", 0);
    // A system variable declared VOID: flagged like a marker, but named otherwise.
    builder.Define(28, ValueType::Void, "nothing", 0x80);
    LoadedImage loaded(builder.Build());
    ASSERT_EQ(loaded.code, -1);
    const solvi::SolviContext& caseContext = loaded.context;
    EXPECT_EQ(caseContext.endSysGlobals, c.endSysGlobals);
    EXPECT_EQ(caseContext.endSysFields, c.endSysFields);
    for (int slot : c.markerSlots) {
      if (slot != 0) {
        EXPECT_EQ(caseContext.defIndex[slot], nullptr) << "no node for a marker";
      }
    }
    EXPECT_NE(caseContext.defIndex[29], nullptr);
    ASSERT_NE(caseContext.defIndex[28], nullptr);
    EXPECT_EQ(caseContext.defIndex[28]->flags, 0x80);
  }
}

TEST_F(LoaderTest, DefinitionCountOfZeroOrOneReadsNoDefinition) {
  for (int count : {0, 1}) {
    ImageBuilder builder;
    builder.AddSlot();
    builder.Define(28, ValueType::Void, "marker", 0x80);
    std::string bytes = builder.Build();
    image::ImageHeader header = image::DecodeHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
    header.blockCount[image::kGlobalDefBlock] = count;
    image::EncodeHeader(header, reinterpret_cast<uint8_t*>(bytes.data()));
    LoadedImage loaded(bytes);
    ASSERT_EQ(loaded.code, -1);
    EXPECT_EQ(loaded.context.endSysGlobals, 0);
  }
}

TEST_F(LoaderTest, DefinitionOutsideTheGlobalSlotsIsRefused) {
  ImageBuilder builder;
  uint16_t last = builder.AddSlot();
  builder.Define(last, ValueType::Real, "fits");
  builder.Define(last + 1, ValueType::Void, "marker", 0x80);  // markers are checked too
  files.AddFile("progs.dat", builder.Build());
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(Output(), "Variable hors bornes\n");
}

// Names that the run reads later must designate texts of the string block: offset 0 (the
// empty text) or a byte of block 5. A definition that loses to an earlier one of its slot
// is never read, so its name is not looked at.
TEST_F(LoaderTest, NameOffsetsOutsideTheStringBlockAreRefused) {
  struct Case {
    const char* name;
    int32_t definitionName;  // offset of the name of the definition of slot 28
    int32_t functionName;
    int32_t sourceFile;
    const char* message;  // nullptr: loads
  };
  const int32_t kEnd = 12;  // size of the string block: "\0\0IMMEDIATE\0"
  const Case cases[] = {
      {"all inside", 2, kEnd - 1, 0, nullptr},
      {"definition name at the end", kEnd, 0, 0, "Image invalide : texte à la position 12"},
      {"negative definition name", -7, 0, 0, "Image invalide : texte à la position -7"},
      {"function name beyond", 2, 5000, 0, "Image invalide : texte à la position 5000"},
      {"source file beyond", 2, 0, kEnd, "Image invalide : texte à la position 12"},
  };
  for (const Case& c : cases) {
    ImageBuilder builder;
    ASSERT_EQ(builder.strings.size(), static_cast<size_t>(kEnd));
    uint16_t slot = builder.AddSlot();
    builder.globalDefs.push_back(image::DefRecord{2, 0, slot, c.definitionName});
    builder.globalDefs.push_back(image::DefRecord{2, 0, slot, 99999});  // never read
    builder.functions.push_back(image::FunctionRecord{1, 0, 0, 0, c.functionName, c.sourceFile});
    LoadedImage loaded(builder.Build());
    const int code = loaded.code;
    const std::ostringstream& caseOut = loaded.out;
    if (c.message == nullptr) {
      EXPECT_EQ(code, -1) << c.name << ": " << caseOut.str();
    } else {
      EXPECT_EQ(code, 1) << c.name;
      EXPECT_EQ(caseOut.str(), std::string(c.message) + " hors du bloc des chaînes\n") << c.name;
    }
  }
}

// The path is used whole, however long: it is never cut to a shorter, other path.
TEST_F(LoaderTest, LongImagePathIsUsedWhole) {
  const std::string path = std::string(300, 'd') + "/progs.dat";
  EXPECT_EQ(Load({path}), 1);
  EXPECT_EQ(Output(), path + " non trouvé.\n");
  ImageBuilder builder;
  files.AddFile(path, builder.Build());
  EXPECT_EQ(Load({path}), -1);
  EXPECT_EQ(context.imageName, path);
}

// Images whose header describes blocks that the file does not hold.
TEST_F(LoaderTest, MalformedBlocksAreRefusedCleanly) {
  struct Case {
    const char* name;
    int block;
    int32_t offset;  // -1: keep
    int32_t count;   // -1: keep
  };
  const Case cases[] = {
      {"statements beyond the end", 1, 1 << 20, -1},
      {"huge function count", 4, -1, 0x7FFFFFFF},
      {"negative string count", 5, -1, -5},
      {"negative offset", 6, -100, -1},
      {"global values past the end", 6, -1, 1 << 24},
      {"field definitions beyond", 3, 0x7FFFFFF0, -1},
  };
  for (const Case& c : cases) {
    ImageBuilder builder;
    builder.fieldDefs.push_back(image::DefRecord{2, 0, 0, 2});
    std::string bytes = builder.Build();
    auto* raw = reinterpret_cast<uint8_t*>(bytes.data());
    image::ImageHeader header = image::DecodeHeader(raw);
    if (c.offset != -1) header.blockOffset[c.block] = c.offset;
    if (c.count != -1) header.blockCount[c.block] = c.count;
    image::EncodeHeader(header, raw);
    LoadedImage loaded(bytes);
    const int code = loaded.code;
    const std::ostringstream& caseOut = loaded.out;
    EXPECT_EQ(code, 1) << c.name;
    EXPECT_EQ(caseOut.str().rfind("Image invalide : bloc " + std::to_string(c.block), 0), 0u)
        << c.name << ": " << caseOut.str();
  }
}

}  // namespace

namespace {

// A damaged text offset in a String value or a field name stops the run before any file
// is written, since both are printed only after the sources have been extracted.
TEST(LoaderTextValues, DamagedOffsetsStopBeforeAnyFileIsWritten) {
  struct Case {
    const char* name;
    uint32_t stringValue;
    int32_t fieldName;
    bool loads;
  };
  const Case cases[] = {
      {"empty string value and a good field name", 0, 2, true},
      {"string value at IMMEDIATE", 2, 2, true},
      {"string value beyond the block", 4000, 2, false},
      {"field name beyond the block", 0, 4000, false},
  };
  for (const Case& c : cases) {
    ImageBuilder builder;
    uint16_t text = builder.AddSlot(c.stringValue);
    builder.Define(text, ValueType::String, "IMMEDIATE");
    uint16_t name = builder.AddSlot(0);
    builder.Define(name, ValueType::String, "title");
    builder.fieldDefs.push_back(image::DefRecord{2, 0, 0, c.fieldName});
    platform::MemoryFileSystem files;
    files.AddFile("progs.dat", builder.Build());
    testing_support::RunResult result = testing_support::RunSolviIn(files);
    if (c.loads) {
      EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.output;
      EXPECT_TRUE(files.Exists("!GLOBALS.QC")) << c.name;
    } else {
      EXPECT_EQ(result.exitCode, 1) << c.name;
      EXPECT_EQ(result.output,
                "Image invalide : texte à la position 4000 hors du bloc des chaînes\n")
          << c.name;
      EXPECT_EQ(files.Files().size(), 1u) << c.name << ": only the image is there";
    }
  }
}

}  // namespace
