#include "decompiler/text_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "decompiler/solvi_context.h"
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

TEST(FormatRealTest, ExamplesAndLimits) {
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
      {0.05f, "0.05"},
      {12.34f, "12.34"},
      {1.0f / 3.0f, "0.333333"},
      {2.0f / 3.0f, "0.666667"},    // the last kept digit raised
      {-2.0f / 3.0f, "-0.666667"},  // a half and more raised away from zero
      {0.0000001f, "0.000000"},
      {-0.0000001f, "-0.000000"},  // negative, so signed, though every digit is 0
      {0.01f, "0.010000"},         // no multiplication ever gives a whole number
      {123.456f, "123.45600"},     // whole after five steps: trailing zeros kept
      {1234.5678f, "1234.5677"},   // the float is 1234.56774902...
      {0.0f, "0"},
      {-0.0f, "0"},
      {0.5f, "0.5"},
      {9.9999999f, "10"},                // the float is 10 itself
      {-1e15f, "-999999986991104"},      // longer than 15 characters: not cut
      {1e20f, "100000002004087734000"},  // 18 significant digits, then zeros
      {16777216.0f, "16777216"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatReal(c.value), c.text) << "value " << c.value;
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

TEST_F(TextRenderTest, NameTextBounds) {
  int32_t exact = Add(std::string(255, 'a'));
  EXPECT_EQ(NameText(context_, exact), std::string(255, 'a'));
  EXPECT_EQ(Console(), "");

  int32_t longer = Add(std::string(256, 'b'));
  EXPECT_EQ(NameText(context_, longer), std::string(255, 'b'));
  EXPECT_EQ(Console(), kTooLong);

  int32_t muchLonger = Add(std::string(5000, 'c'));
  EXPECT_EQ(NameText(context_, muchLonger), std::string(255, 'c'));
  EXPECT_EQ(CountOf(Console(), kTooLong), 2u);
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
      } catch (const SolviExit& exit) {
        code = exit.exitCode;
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
  EXPECT_EQ(Console(), "");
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

TEST_F(TextRenderTest, WriteLiteralLengthBounds) {
  int32_t exact = Add(std::string(1023, 'a'));
  EXPECT_EQ(Literal(exact), std::string(1023, 'a'));
  EXPECT_EQ(Console(), "");

  // No zero byte among the 1024 bytes read: the message, then the 1024 characters.
  int32_t longer = Add(std::string(1024, 'b'));
  EXPECT_EQ(Literal(longer), std::string(1024, 'b'));
  EXPECT_EQ(Console(), kTooLong);
}

TEST_F(TextRenderTest, WriteLiteralEndsAtTheEndOfTheBlock) {
  const int32_t size = static_cast<int32_t>(context_.stringBlock.size());
  context_.stringBlock += "end\n";  // no zero byte before the end of the block
  EXPECT_EQ(Literal(size), "end|");
  EXPECT_EQ(Console(), "");
}

}  // namespace
}  // namespace solvi
