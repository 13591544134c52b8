// The disassembly of compiled functions and of hand-built statements, worked out from the
// compiler's rules and the notation of the listing.
#include "viewer/disassembly.h"

#include <gtest/gtest.h>

#include "image/opcode.h"
#include "platform/file_system.h"
#include "tests/support/image_builder.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewed_image.h"

namespace inspector_test {
namespace {

using image::Opcode;
using image::ValueType;
using testing_support::ImageBuilder;

// Statement numbers run on across functions: g holds 1 to 7 and f holds 8 to 16. Jump targets
// print as absolute positions ("-> 6" from statement 3), and a blank line separates functions.
TEST(Disassembly, EveryFunctionOfTheSample) {
  const testing_support::RunResult result =
      Inspect(CompileToImage({{"a.qc", kSample}}), {"--code"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output, Lines({
                               "fonction 1 : g (a.qc)",
                               "   1  AddReal             a, 2, l",
                               "   2  Less                l, 5, t46",
                               "   3  JumpIfNot           t46, -> 6",
                               "   4  AddReal             l, 1, l",
                               "   5  Jump                -> 2",
                               "   6  Return              l",
                               "   7  EndFunction",
                               "",
                               "fonction 2 : f (a.qc)",
                               "   8  StoreVector         x, arg1",
                               "   9  StoreVector         v, arg2",
                               "  10  Call2               g",
                               "  11  StoreReal           retour, x",
                               "  12  FieldAddress        o, w, t49",
                               "  13  StoreFieldReal      3, t49",
                               "  14  Sharp               2, f",
                               "  15  Return",
                               "  16  EndFunction",
                           }));
}

// Naming g lists only its own function, with no trailing blank line.
TEST(Disassembly, OneFunctionByName) {
  const testing_support::RunResult result =
      Inspect(CompileToImage({{"a.qc", kSample}}), {"--code", "g"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, Lines({
                               "fonction 1 : g (a.qc)",
                               "   1  AddReal             a, 2, l",
                               "   2  Less                l, 5, t46",
                               "   3  JumpIfNot           t46, -> 6",
                               "   4  AddReal             l, 1, l",
                               "   5  Jump                -> 2",
                               "   6  Return              l",
                               "   7  EndFunction",
                           }));
}

// An image loaded for the tests that look at single operands and statements.
class LoadedImage {
 public:
  // files_ is declared before image_, so it is built first and destroyed after the image that was
  // loaded from it.
  explicit LoadedImage(const std::string& bytes) {
    files_.AddFile("progs.dat", bytes);
    image_ = std::make_unique<lenti::InspectedImage>(files_, "progs.dat");
  }
  lenti::InspectedImage& operator*() { return *image_; }

 private:
  platform::MemoryFileSystem files_;
  std::unique_ptr<lenti::InspectedImage> image_;
};

TEST(Disassembly, ReservedSlotsByTheirRole) {
  ImageBuilder builder;
  // An image with no definitions, so every reserved slot prints by its role alone.
  LoadedImage image(builder.Build());
  // Slot 0 is "-" and slots 1 to 3 hold the return value. Arguments take three slots each from
  // slot 4, so argument n starts at 4 + 3(n - 1). That puts arg7 at 22 and arg8 at 25, and makes
  // 27 arg8+2.
  const std::vector<std::pair<uint16_t, const char*>> cases = {
      {0, "-"},      {1, "retour"}, {2, "retour+1"}, {3, "retour+2"}, {4, "arg1"},    {5, "arg1+1"},
      {6, "arg1+2"}, {7, "arg2"},   {22, "arg7"},    {25, "arg8"},    {27, "arg8+2"},
  };
  for (const auto& [slot, text] : cases)
    EXPECT_EQ(lenti::SlotText(*image, slot), text) << "slot " << slot;
}

TEST(Disassembly, NamesConstantsTemporariesMarkersAndSlotsOutsideTheBlock) {
  ImageBuilder builder;
  const uint16_t named = builder.AddSlot();
  builder.Define(named, ValueType::Real, "speed");
  // Definitions named "IMMEDIATE" are expected to print their value rather than the name.
  const uint16_t real = builder.AddRealSlot(0.25f);
  builder.Define(real, ValueType::Real, "IMMEDIATE");
  // A vector constant spans three consecutive real slots, printed together as "[1 -2 0.5]".
  const uint16_t vector = builder.AddRealSlot(1);
  builder.AddRealSlot(-2);
  builder.AddRealSlot(0.5f);
  builder.Define(vector, ValueType::Vector, "IMMEDIATE");
  // The slot holds the string's offset; the newline in the text is expected to show as "|".
  const uint16_t text = builder.AddSlot(static_cast<uint32_t>(builder.AddString("one\ntwo")));
  builder.Define(text, ValueType::String, "IMMEDIATE");
  const uint16_t marker = builder.AddSlot();
  // A Void marker with the system flag prints its name, like any named slot.
  builder.Define(marker, ValueType::Void, "end_sys_globals", image::kSystemFlag);
  // Left undefined, so it prints as "t" plus its slot number, unlike the use-order numbering of
  // the test renderer.
  const uint16_t temporary = builder.AddSlot();
  LoadedImage image(builder.Build());

  EXPECT_EQ(lenti::SlotText(*image, named), "speed");
  EXPECT_EQ(lenti::SlotText(*image, real), "0.25");
  EXPECT_EQ(lenti::SlotText(*image, vector), "[1 -2 0.5]");
  EXPECT_EQ(lenti::SlotText(*image, text), "\"one|two\"");
  EXPECT_EQ(lenti::SlotText(*image, marker), "end_sys_globals");
  EXPECT_EQ(lenti::SlotText(*image, temporary), "t" + std::to_string(temporary));
  // Slot 9999 lies past the value block, which the message names as block 6.
  EXPECT_EQ(lenti::SlotText(*image, 9999), "<emplacement 9999 hors du bloc 6>");
}

// Statements that the compiler does not write still list, with every operand that is not 0.
TEST(Disassembly, OperandRolesAndStatementsNoCompilerWrites) {
  ImageBuilder builder;
  const uint16_t x = builder.AddSlot();
  builder.Define(x, ValueType::Real, "x");
  const uint16_t y = builder.AddSlot();
  builder.Define(y, ValueType::Real, "y");
  LoadedImage image(builder.Build());
  struct Case {
    image::StatementRecord statement;
    int64_t position;
    const char* line;
  };
  // -3 is stored as uint16_t. From position 10, the target is 10 - 3 = 7; JumpIfNot's 4 gives 14,
  // and a 0 distance points at the statement itself.
  const uint16_t back = static_cast<uint16_t>(-3);
  // Zero operands are dropped, and a non-zero operand the opcode has no role for is shown with its
  // letter (c=5, or a, b and c on EndFunction). NotPFunc skips its zero b and shows c as a slot.
  // Slot 1 in BitOr's c prints as "retour", and opcode 70 prints as "inconnu(70)".
  const std::vector<Case> cases = {
      {{image::Code(Opcode::EndFunction), 0, 0, 0}, 7, "   7  EndFunction"},
      {{image::Code(Opcode::StoreReal), x, y, 0}, 7, "   7  StoreReal           x, y"},
      {{image::Code(Opcode::StoreReal), x, y, 5}, 7, "   7  StoreReal           x, y, c=5"},
      {{image::Code(Opcode::NotPFunc), x, 0, y}, 7, "   7  NotPFunc            x, y"},
      {{image::Code(Opcode::Return), 0, 0, 0}, 7, "   7  Return"},
      {{image::Code(Opcode::Return), x, 0, 0}, 7, "   7  Return              x"},
      {{image::Code(Opcode::JumpIf), x, back, 0}, 10, "  10  JumpIf              x, -> 7"},
      {{image::Code(Opcode::JumpIfNot), x, 4, 0}, 10, "  10  JumpIfNot           x, -> 14"},
      {{image::Code(Opcode::Jump), 0, 0, 0}, 10, "  10  Jump                -> 10"},
      {{image::Code(Opcode::Call8), x, 0, 0}, 10, "  10  Call8               x"},
      {{image::Code(Opcode::BitOr), x, y, 1}, 10, "  10  BitOr               x, y, retour"},
      {{image::Code(Opcode::EndFunction), 1, 2, 3}, 10, "  10  EndFunction         a=1, b=2, c=3"},
      {{70, 0, 9, 0}, 10, "  10  inconnu(70)         b=9"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lenti::StatementLine(*image, c.position, c.statement, 2), c.line);
}

TEST(Disassembly, FunctionsOfDamagedOrUnusualImages) {
  ImageBuilder builder;
  const int32_t name = builder.AddString("f");
  const int32_t file = builder.AddString("f.qc");
  // The image has only one statement and no EndFunction, so function 1 runs off the end of block
  // 1.
  builder.Emit(Opcode::Return);  // statement 1, no EndFunction after it
  // The first field is the first statement: 1 is valid, 40 lies past the single statement, and -9
  // marks an external function.
  builder.functions.push_back(image::FunctionRecord{1, 28, 0, 0, name, file, 0, {}});
  builder.functions.push_back(image::FunctionRecord{40, 28, 0, 0, name, file, 0, {}});
  builder.functions.push_back(image::FunctionRecord{-9, 28, 0, 0, name, file, 2, {3, 1}});
  const testing_support::RunResult result = Inspect(builder.Build(), {"--code"});
  EXPECT_EQ(result.exitCode, 0);
  // Function 3 gets only its header with "externe -9" and no statements.
  EXPECT_EQ(result.output, Lines({
                               "fonction 1 : f (f.qc)",
                               "  1  Return",
                               "  (fin du bloc 1 sans EndFunction)",
                               "",
                               "fonction 2 : f (f.qc)",
                               "  (première instruction 40 hors du bloc 1)",
                               "",
                               "fonction 3 : f (f.qc), externe -9",
                           }));
  // "--code f" lists every function of that name.
  EXPECT_EQ(Inspect(builder.Build(), {"--code", "f"}).output, result.output);
}

}  // namespace
}  // namespace inspector_test
