#include "decompiler/text_render.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "decompiler/solvi.h"
#include "decompiler/solvi_context.h"
#include "image/real_literal.h"
#include "image/records.h"
#include "platform/environment.h"
#include "platform/memory_file_system.h"

namespace solvi {
namespace {

constexpr std::string_view kTooLong = "  Chaîne de caractère trop longue\n";
constexpr std::string_view kBadCharacter = "  Erreur : chaîne contenant un caractère non reconnu\n";

size_t CountOf(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A context whose string block is given by the test.
class TextRenderTest : public ::testing::Test {
 protected:
  TextRenderTest()
      : console_(out_, false),
        environment_{files_, console_, [] { return size_t{0}; }},
        context_(environment_) {
    context_.stringBlock = std::string("\0\0IMMEDIATE\0", 12);
  }

  // Appends a text and its zero byte; returns its offset.
  int32_t Add(const std::string& text) {
    int32_t offset = static_cast<int32_t>(context_.stringBlock.size());
    context_.stringBlock += text;
    context_.stringBlock.push_back('\0');
    return offset;
  }

  std::string Console() const { return out_.str(); }

  std::string Literal(int32_t offset) {
    context_.outFile.clear();
    WriteLiteral(context_, offset);
    return context_.outFile;
  }

  platform::MemoryFileSystem files_;
  std::ostringstream out_;
  platform::Console console_;
  platform::Environment environment_;
  SolviContext context_;
};

// The fixed-point text with at most 6 decimals, wherever it reads back as the same float.
TEST(FormatRealTest, SixDecimalTextWhereItReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {3.0f, "3"},
      {100.0f, "100"},
      {-7.0f, "-7"},
      {2.5f, "2.5"},
      {-0.25f, "-0.25"},
      {0.1f, "0.1"},
      {0.15f, "0.15"},
      {12.34f, "12.34"},
      {0.01f, "0.010000"},        // no multiplication ever gives a whole number
      {123.456f, "123.45600"},    // whole after five steps: trailing zeros kept
      {1234.5678f, "1234.5677"},  // the float is 1234.56774902...
      {0.0f, "0"},
      {0.5f, "0.5"},
      {9.9999999f, "10"},            // the float is 10 itself
      {-1e15f, "-999999986991104"},  // longer than 15 characters: not cut
      {16777216.0f, "16777216"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatReal(c.value), c.text) << "value " << c.value;
}

// Where the fixed-point text reads back as another float: the text with the fewest
// decimals that reads back, the nearest to the float's value among those.
TEST(FormatRealTest, TextThatReadsBackWhereTheSixDecimalOneDoesNot) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.05f, "0.050000002"},  // "0.05" reads as the float below
      {1.0f / 3.0f, "0.33333334"},
      {2.0f / 3.0f, "0.66666668"},
      {-2.0f / 3.0f, "-0.66666668"},
      {0.0000001f, "0.000000100000014"},
      {-0.0000001f, "-0.000000100000014"},
      {-0.0f, "-0"},  // "0" reads as +0
  };
  for (const Case& c : cases) EXPECT_EQ(FormatReal(c.value), c.text) << "value " << c.value;
}

// Literals as the compiler reads them, and the text written for the float each gives.
TEST(FormatRealTest, LiteralsComeBackAsTextsThatReadBack) {
  struct Case {
    std::string literal;
    std::string text;
  };
  const Case cases[] = {
      {"0.0000001", "0.0000001"},
      {"0." + std::string(37, '0') + "1", "0." + std::string(37, '0') + "1"},
      {"0.1", "0.1"},
      {"65.7247", "65.7247"},  // no text of 6 decimals reads back as this float
      {"3.14159265358979", "3.1415926"},
      {"123456.7", "123456.7"},
      {"16777216", "16777216"},
      // Reads as 288075120640, which reads back as another float; the nearest text that
      // reads back lies below.
      {"288075101218", "288075109999"},
      // Reads as the float above the one that 266864475909 reads as.
      {"266864474793", "266864492544"},
      {"-0", "-0"},
      {"2.5", "2.5"},
      {"-12.75", "-12.75"},
      {"0.01", "0.010000"},  // the six-decimal text reads back: kept as it is
  };
  for (const Case& c : cases) {
    const float value = image::ReadRealText(c.literal);
    const std::string text = FormatReal(value);
    EXPECT_EQ(text, c.text) << c.literal;
    const float readBack = image::ReadRealText(text);
    EXPECT_EQ(image::FloatBits(readBack), image::FloatBits(value)) << c.literal;
  }
}

// Every float that a literal gives comes back as a text that reads back as that float, and
// the work per float stays small.
TEST(FormatRealTest, EveryFloatOfALiteralReadsBack) {
  std::mt19937 random(7);
  std::vector<float> values;
  for (int i = 0; i < 3000; ++i) {
    // A literal of 1 to 14 whole digits and 0 to 12 decimals, either sign.
    std::string literal = (random() % 2 != 0) ? "-" : "";
    const int whole = 1 + static_cast<int>(random() % 14);
    for (int d = 0; d < whole; ++d) literal.push_back(static_cast<char>('0' + random() % 10));
    const int decimals = static_cast<int>(random() % 13);
    if (decimals > 0) literal.push_back('.');
    for (int d = 0; d < decimals; ++d) literal.push_back(static_cast<char>('0' + random() % 10));
    values.push_back(image::ReadRealText(literal));
  }
  // Small ones, down to the smallest float, as a literal with enough decimals gives them.
  for (int exponent = -149; exponent <= -100; exponent += 7)
    values.push_back(std::ldexp(1.0f + static_cast<float>(exponent + 150) / 64.0f, exponent));
  const auto start = std::chrono::steady_clock::now();
  for (float value : values) {
    const std::string text = FormatReal(value);
    const float readBack = image::ReadRealText(text);
    EXPECT_EQ(image::FloatBits(readBack), image::FloatBits(value)) << value << " as " << text;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(elapsed.count(), 2.0);
#endif
}

// The context keeps one text per float.
TEST_F(TextRenderTest, FormatRealKeepsEachTextPerFloat) {
  const std::string& first = FormatReal(context_, 65.7247f);
  EXPECT_EQ(first, FormatReal(65.7247f));
  EXPECT_EQ(&FormatReal(context_, 65.7247f), &first);
  EXPECT_EQ(context_.realTexts.size(), 1u);
  EXPECT_EQ(FormatReal(context_, -0.0f), "-0");
  EXPECT_EQ(FormatReal(context_, 0.0f), "0");
  EXPECT_EQ(context_.realTexts.size(), 3u);
}

TEST(FormatRealTest, NonFiniteValuesReadBackAsTheSameValue) {
  const float infinity = std::numeric_limits<float>::infinity();
  EXPECT_EQ(FormatReal(infinity), "1" + std::string(39, '0'));
  EXPECT_EQ(FormatReal(-infinity), "-1" + std::string(39, '0'));
  EXPECT_EQ(FormatReal(std::numeric_limits<float>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatReal(-std::numeric_limits<float>::quiet_NaN()), "NAN");
  // The largest finite float is whole and written with all its digits, 18 significant.
  EXPECT_EQ(FormatReal(std::numeric_limits<float>::max()),
            "340282346638528860" + std::string(21, '0'));
}

TEST_F(TextRenderTest, NameTextReadsUpToTheZeroByte) {
  EXPECT_EQ(NameText(context_, 2), "IMMEDIATE");
  EXPECT_EQ(NameText(context_, 0), "");
  EXPECT_EQ(NameText(context_, 5), "EDIATE");  // any offset, even inside a text
  int32_t name = Add("counter");
  EXPECT_EQ(NameText(context_, name), "counter");
  EXPECT_EQ(Console(), "");
}

TEST_F(TextRenderTest, NameTextIsNeverCut) {
  for (size_t length : {255u, 256u, 5000u}) {
    int32_t name = Add(std::string(length, 'a'));
    EXPECT_EQ(NameText(context_, name), std::string(length, 'a'));
  }
  EXPECT_EQ(Console(), "");
}

// An offset that designates no byte of the string block stops the run with a message and
// exit code 1; offset 0 is the empty text even in an empty block.
TEST_F(TextRenderTest, OffsetsOutsideTheBlockStopTheRun) {
  const int32_t size = static_cast<int32_t>(context_.stringBlock.size());
  const int32_t offsets[] = {size, size + 1000, -1, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max()};
  for (int32_t offset : offsets) {
    const std::string message = "Image invalide : texte à la position " + std::to_string(offset) +
                                " hors du bloc des chaînes\n";
    for (bool literal : {false, true}) {
      out_.str("");
      context_.outFile.clear();
      int code = -1;
      try {
        if (literal)
          WriteLiteral(context_, offset);
        else
          NameText(context_, offset);
      } catch (const SolviError& error) {
        code = ReportStop(console_, error);
      }
      EXPECT_EQ(code, 1) << offset;
      EXPECT_EQ(Console(), message) << offset;
      EXPECT_EQ(context_.outFile, "") << offset;
    }
  }
  context_.stringBlock.clear();
  EXPECT_EQ(NameText(context_, 0), "");
  EXPECT_EQ(Literal(0), "");
}

TEST_F(TextRenderTest, NameTextEndsAtTheEndOfTheBlock) {
  const int32_t size = static_cast<int32_t>(context_.stringBlock.size());
  context_.stringBlock += "tail";  // no zero byte before the end of the block
  EXPECT_EQ(NameText(context_, size), "tail");
  EXPECT_EQ(NameText(context_, size + 2), "il");
  // Only a damaged image holds such a text: it is reported each time it is read.
  EXPECT_EQ(CountOf(Console(), kTooLong), 2u);
}

TEST_F(TextRenderTest, WriteLiteralCharacterClasses) {
  struct Case {
    std::string text;
    std::string written;
    size_t messages;
  };
  std::string high;  // 128..255 pass unchanged
  for (int c = 128; c <= 255; ++c) high.push_back(static_cast<char>(c));
  std::string printable;  // 32..123, 125, 126 pass unchanged
  for (int c = 32; c <= 123; ++c) printable.push_back(static_cast<char>(c));
  printable += "}~";
  const Case cases[] = {
      {"hello", "hello", 0},
      {printable, printable, 0},
      {high, high, 0},
      {"say \"hi\" \\ now", "say \"hi\" \\ now", 0},  // quote and backslash unchanged
      {"one\ntwo\n", "one|two|", 0},                  // line feed written as "|"
      {"a|b", "a|b", 1},                              // "|" itself is reported
      {"a\tb", "a\tb", 1},
      {"\r", "\r", 1},
      {"\x01\x1f", "\x01\x1f", 2},  // once per character
      {"\x7f", "\x7f", 1},
      {"|\n|", "|||", 2},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    out_.str("");
    EXPECT_EQ(Literal(Add(c.text)), c.written) << "text " << c.text;
    EXPECT_EQ(CountOf(Console(), kBadCharacter), c.messages) << "text " << c.text;
    EXPECT_EQ(CountOf(Console(), "\n"), c.messages) << "only the messages are written";
  }
}

TEST_F(TextRenderTest, WriteLiteralWritesTheWholeText) {
  for (size_t length : {1023u, 1024u, 5000u, 70000u}) {
    int32_t text = Add(std::string(length, 'b'));
    EXPECT_EQ(Literal(text), std::string(length, 'b'));
  }
  EXPECT_EQ(Console(), "");
}

TEST_F(TextRenderTest, WriteLiteralEndsAtTheEndOfTheBlock) {
  const int32_t size = static_cast<int32_t>(context_.stringBlock.size());
  context_.stringBlock += "end\n";  // no zero byte before the end of the block
  EXPECT_EQ(Literal(size), "end|");
  EXPECT_EQ(Console(), kTooLong);
}

}  // namespace
}  // namespace solvi
