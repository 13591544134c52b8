/*
 * Checks WriteImage against a context that holds only its start-up contents, sometimes with blocks
 * padded out by hand. The writer prints a console report and writes the image file into an
 * in-memory file system. The report names the file, gives one line per block in the order 5, 1, 4,
 * 2, 3, 6 with sizes in kilobytes, then a total. The tests decode the file to compare the header's
 * offsets and counts, the padding, the numbering of functions and the contents of the slots. They
 * also check that a failed write keeps the earlier file, and that CompilerContext reserves its
 * large blocks from the total length of the sources.
 */
#include "compiler/image_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compiler/compiler_context.h"
#include "tests/compiler/treva_test_support.h"

namespace {

using treva::CompilerContext;
using treva::FunctionSymbol;
using treva_test::DecodeImage;
using treva_test::EndsWith;

// A context with only its start-up contents, written directly.
class ImageWriterTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, and both run_ and context_ hold references
  // to files_, so files_ must be declared first. The empty source list gives a context with only
  // its start-up contents.
  ImageWriterTest() : context_(files_, run_.Console(), {}) {}

  // Adds a defined function with its PFunc slot; its firstStatement tells it apart.
  FunctionSymbol& AddFunction(const std::string& name, int32_t firstStatement) {
    auto* function =
        context_.globalTable.Insert(std::make_unique<FunctionSymbol>(name, image::ValueType::Void));
    // The slot comes from the global values, and the writer stores the function's number in it, as
    // FunctionsAreNumberedInDefinitionOrder checks.
    function->slot = context_.AllocateZeroSlots(1);
    function->record.firstStatement = firstStatement;
    context_.definedFunctions.push_back(function);
    return *function;
  }
  void AddFunctions(int count) {
    // Using i + 1 as firstStatement gives every added record a value different from the others.
    for (int i = 0; i < count; ++i) AddFunction("f" + std::to_string(i), i + 1);
  }
  // Makes block 5 exactly size bytes long.
  void SetStringBlockSize(size_t size) { context_.program.strings.resize(size, 'x'); }

  // Returns only the console report of this one write; the image itself goes to files_ under path.
  std::string Write(const std::string& path = "progs.dat") {
    run_.ClearOutput();
    EXPECT_TRUE(treva::WriteImage(context_, path));
    return run_.Output();
  }
  // The report line of a block.
  std::string Line(const std::string& report, const std::string& start) {
    // Searching for a newline in front of start ties the match to the beginning of a line and
    // skips the title line. Returning "missing" makes a failed lookup show up in the expectation
    // message.
    size_t at = report.find("\n" + start);
    if (at == std::string::npos) return "missing";
    size_t end = report.find('\n', at + 1);
    return report.substr(at + 1, end - at - 1);
  }

  platform::MemoryFileSystem files_;
  testing_platform::MemoryEnvironment run_{files_};
  CompilerContext context_;
};

TEST_F(ImageWriterTest, StartUpContentsGiveTheSmallestImage) {
  // The writer copies these header values into the file unchanged.
  context_.program.header.codesysNumber = -7;
  context_.program.header.fieldSlotCount = 9;
  EXPECT_EQ(Write(),
            "Ecriture du fichier progs.dat :\n"
            "Bloc 5 :    0 ko\n"
            "Bloc 1 :    0 ko\n"
            "Bloc 4 :    0 ko  (0 fonctions)\n"
            "Bloc 2 :    0 ko\n"
            "Bloc 3 :    0 ko\n"
            "Bloc 6 :    0 ko\n"
            "Total  :    0 ko.\n");
  const std::string& bytes = files_.Files().at("progs.dat");
  auto image = DecodeImage(bytes);
  image::ImageHeader expected;
  expected.version = 6;
  expected.codesysNumber = -7;
  expected.fieldSlotCount = 9;
  // 60 + 12 string bytes = 72, a multiple of 4: 4 padding bytes.
  expected.blockOffset = {0, 76, 120, 128, 84, 60, 136};
  // The counts are 12 string bytes, 1 statement, 1 global and 1 field definition, 1 function
  // record and 28 reserved slots. The offsets show the write order 5, 1, 4, 2, 3, 6. From them, a
  // statement takes 8 bytes (76 to 84), a function record 36 (84 to 120), and each definition 8.
  expected.blockCount = {0, 1, 1, 1, 1, 12, 28};
  EXPECT_EQ(image.header, expected);
  // The blocks end at 136, and the 28 slots of 4 bytes bring the file to 248 bytes.
  EXPECT_EQ(bytes.size(), 136u + 28 * 4);
  EXPECT_EQ(bytes.substr(60, 16), std::string("\0\0IMMEDIATE\0\0\0\0\0", 16));
  // Apart from the strings, every start-up block is zero.
  EXPECT_EQ(bytes.substr(76), std::string(bytes.size() - 76, '\0'));
}

TEST_F(ImageWriterTest, PaddingAfterTheStringsIsOneToFourBytes) {
  struct Case {
    size_t strings;
    int32_t padding;
  };
  // The padding is 4 minus (end % 4). For 1000 strings the end is 60 + 1000 = 1060, a multiple of
  // 4, which takes 4 bytes of padding, never 0. For 1001 the end is 1061, which takes 3.
  for (Case c : {Case{1000, 4}, Case{1001, 3}, Case{1002, 2}, Case{1003, 1}, Case{12, 4}}) {
    // Assigning keeps the object that run_ and context_ refer to, so each case starts with an
    // empty file system.
    files_ = platform::MemoryFileSystem();
    SetStringBlockSize(c.strings);
    Write();
    auto image = DecodeImage(files_.Files().at("progs.dat"));
    int32_t end = 60 + static_cast<int32_t>(c.strings);
    EXPECT_EQ(image.header.blockCount[5], static_cast<int32_t>(c.strings));
    EXPECT_EQ(image.header.blockOffset[1] - end, c.padding) << c.strings;
    EXPECT_EQ(image.bytes.substr(static_cast<size_t>(end), static_cast<size_t>(c.padding)),
              std::string(static_cast<size_t>(c.padding), '\0'));
  }
}

TEST_F(ImageWriterTest, BlockSizesAreTruncatedKilobytes) {
  struct Case {
    size_t strings;
    const char* line;
  };
  // 1023 bytes truncate to 0 ko and 2047 to 1 ko. The number is right-aligned in four columns.
  for (Case c : {Case{1023, "Bloc 5 :    0 ko"}, Case{1024, "Bloc 5 :    1 ko"},
                 Case{2047, "Bloc 5 :    1 ko"}, Case{102400, "Bloc 5 :  100 ko"}}) {
    SetStringBlockSize(c.strings);
    EXPECT_EQ(Line(Write(), "Bloc 5"), c.line);
  }
  // 128 statements of 8 bytes, 129 global slots of 4 bytes, 128 definitions of 8 bytes.
  context_.program.statements.resize(128);
  context_.program.globalValues.resize(256);
  context_.program.globalDefs.resize(127);
  context_.program.fieldDefs.resize(128);
  std::string report = Write();
  // 128 statements × 8 bytes = 1024, exactly 1 ko. The 127 global definitions make 1016 bytes and
  // stay at 0 ko. The 256 slots × 4 bytes also make 1024.
  EXPECT_EQ(Line(report, "Bloc 1"), "Bloc 1 :    1 ko");
  EXPECT_EQ(Line(report, "Bloc 2"), "Bloc 2 :    0 ko");
  EXPECT_EQ(Line(report, "Bloc 3"), "Bloc 3 :    1 ko");
  EXPECT_EQ(Line(report, "Bloc 6"), "Bloc 6 :    1 ko");
  auto image = DecodeImage(files_.Files().at("progs.dat"));
  EXPECT_EQ(image.header.blockCount[1], 128);
  EXPECT_EQ(image.header.blockCount[2], 127);
  EXPECT_EQ(image.header.blockCount[3], 128);
  EXPECT_EQ(image.header.blockCount[6], 256);
}

TEST_F(ImageWriterTest, FunctionBlockSizeIsRoundedHalfUp) {
  struct Case {
    int functions;
    const char* line;
  };
  // Block 4 holds one 36-byte record per function plus the empty record 0. 13 functions give 14 ×
  // 36 = 504 bytes, about 0.49 ko, shown as 0. 14 give 540 bytes, shown as 1. 127 give 4608 bytes,
  // exactly 4.5 ko, rounded up to 5. 126 give 4572 bytes, about 4.46 ko, shown as 4.
  const Case cases[] = {
      {0, "Bloc 4 :    0 ko  (0 fonctions)"},     {13, "Bloc 4 :    0 ko  (13 fonctions)"},
      {14, "Bloc 4 :    1 ko  (14 fonctions)"},   {42, "Bloc 4 :    2 ko  (42 fonctions)"},
      {127, "Bloc 4 :    5 ko  (127 fonctions)"}, {126, "Bloc 4 :    4 ko  (126 fonctions)"},
  };
  for (const Case& c : cases) {
    // Only the list of defined functions is emptied; the slots and symbols added in earlier rounds
    // stay, and block 4 is built from the list alone.
    context_.definedFunctions.clear();
    AddFunctions(c.functions);
    EXPECT_EQ(Line(Write(), "Bloc 4"), c.line);
  }
}

TEST_F(ImageWriterTest, TotalIsTheTruncatedFileSize) {
  SetStringBlockSize(3000);
  // 60 + 3000 + 4 padding + 8 + 36 + 8 + 8 + 112 = 3236 bytes.
  EXPECT_EQ(Line(Write(), "Total"), "Total  :    3 ko.");
  EXPECT_EQ(files_.Files().at("progs.dat").size(), 3236u);
}

TEST_F(ImageWriterTest, FunctionsAreNumberedInDefinitionOrder) {
  // Functions are numbered by the order of definedFunctions, not by name or firstStatement.
  FunctionSymbol& b = AddFunction("b", 7);
  FunctionSymbol& a = AddFunction("a", -12);
  a.record.paramCount = 2;
  a.record.paramSizes = {3, 1, 0, 0, 0, 0, 0, 0};
  FunctionSymbol& c = AddFunction("c", 9);
  // A slot before the functions' slots, holding a value of its own.
  context_.program.globalValues[27] = 0x55;
  Write();
  auto image = DecodeImage(files_.Files().at("progs.dat"));
  // Record 0 is the empty record, so three functions make four records.
  ASSERT_EQ(image.functions.size(), 4u);
  EXPECT_EQ(image.functions[0], image::FunctionRecord{});
  EXPECT_EQ(image.functions[1], b.record);
  EXPECT_EQ(image.functions[2], a.record);
  EXPECT_EQ(image.functions[3], c.record);
  // Each function's slot holds its index in the function block.
  EXPECT_EQ(image.Int(b.slot), 1);
  EXPECT_EQ(image.Int(a.slot), 2);
  EXPECT_EQ(image.Int(c.slot), 3);
  EXPECT_EQ(image.Int(27), 0x55);
  EXPECT_EQ(image.header.blockCount[4], 4);
}

TEST_F(ImageWriterTest, FailedWriteReportsAndKeepsTheEarlierFile) {
  files_.AddFile("out/progs.dat", "EARLIER");
  files_.FailWritesTo("out/progs.dat");
  SetStringBlockSize(5000);
  // Every block line is printed before the failure is reported. The total line reads 0 ko here,
  // although block 5 alone is 4 ko.
  run_.ClearOutput();
  EXPECT_FALSE(treva::WriteImage(context_, "out/progs.dat"));
  EXPECT_EQ(run_.Output(),
            "Ecriture du fichier out/progs.dat :\n"
            "Bloc 5 :    4 ko\n"
            "Bloc 1 :    0 ko\n"
            "Bloc 4 :    0 ko  (0 fonctions)\n"
            "Bloc 2 :    0 ko\n"
            "Bloc 3 :    0 ko\n"
            "Bloc 6 :    0 ko\n"
            "Total  :    0 ko.\n"
            "Erreur d'écriture ! Nom de fichier invalide ou disque plein\n");
  // The failed write leaves the earlier contents of the file untouched.
  EXPECT_EQ(files_.Files().at("out/progs.dat"), "EARLIER");
}

// The large blocks are reserved from the length of the sources before anything is read,
// so that filling them does not move them; a missing source counts for nothing.
TEST(ImageBlocks, AreReservedFromTheLengthOfTheSources) {
  platform::MemoryFileSystem files;
  testing_platform::MemoryEnvironment run{files};
  files.AddFile("a.qc", std::string(48000, ' '));
  files.AddFile("b.qc", std::string(32000, ' '));
  // The two sources add up to 80000 bytes, and missing.qc adds nothing.
  CompilerContext context(files, run.Console(), {"a.qc", "b.qc", "missing.qc"});
  EXPECT_TRUE(files.Operations().empty()) << "no source is opened";
  const image::ProgramImage& program = context.program;
  // Each reserve is a fraction of 80000: at least 5000 statements, 2000 global definitions, 16000
  // string bytes and 2000 value slots.
  EXPECT_GE(program.statements.capacity(), 80000u / 16);
  EXPECT_GE(program.globalDefs.capacity(), 80000u / 40);
  EXPECT_GE(program.strings.capacity(), 80000u / 5);
  EXPECT_GE(program.globalValues.capacity(), 80000u / 40);
  // The start-up contents are there all the same.
  EXPECT_EQ(program.statements.size(), 1u);
  EXPECT_EQ(program.globalValues.size(), static_cast<size_t>(image::kReservedSlotCount));
}

}  // namespace
