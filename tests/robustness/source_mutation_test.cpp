// Damaged sources: generated programs with seeded token-level and byte-level damage, and
// a table of hand-made broken sources. The compiler ends with exit code 0 and an image, or
// with exit code 1 and its three-line error report; an image that it does make decompiles
// without fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/robustness/robustness_support.h"
#include "tests/support/sample_sources.h"

namespace robustness {
namespace {

using Sources = std::vector<std::pair<std::string, std::string>>;

// A source text cut into pieces: tokens, and the blanks and line breaks between them.
struct Piece {
  // The exact bytes of the piece, so joining every piece in order gives back the cut text
  // unchanged.
  std::string text;
  // False only for runs of blanks and line breaks; ApplyDamage picks only pieces where this is
  // true.
  bool isToken;
};

// Bytes that continue a word piece; every byte of 128 or more counts, so a name with non-ASCII
// bytes or a number such as 12.75 stays one token.
bool IsWordByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c >= 128;
}

// Scans once from the left; `end` starts one byte past `at`, so any byte no branch extends (such
// as "(" or "=") is a token of its own. Example: "x = 1;" gives "x", " ", "=", " ", "1", ";". The
// pieces cover the text with no gap or overlap.
std::vector<Piece> CutIntoPieces(const std::string& text) {
  std::vector<Piece> pieces;
  size_t at = 0;
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    size_t end = at + 1;
    bool token = true;
    // A whole run of blanks and line breaks becomes one non-token piece.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      while (end < text.size() &&
             (text[end] == ' ' || text[end] == '\t' || text[end] == '\r' || text[end] == '\n'))
        ++end;
      token = false;
    } else if (c == '"') {
      while (end < text.size() && text[end] != '"' && text[end] != '\n') ++end;
      // A string token takes its closing quote when there is one; without it the token stops
      // before the line break, so one open quote does not swallow later lines.
      if (end < text.size() && text[end] == '"') ++end;
    } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
      while (end < text.size() && text[end] != '\n') ++end;
    } else if (IsWordByte(c)) {
      while (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end]))) ++end;
    }
    // A line comment, from "//" up to but not including the line break, is one token as well.
    pieces.push_back(Piece{text.substr(at, end - at), token});
    at = end;
  }
  return pieces;
}

// The inverse of CutIntoPieces. A token cleared to "" adds nothing, so the blanks on either side
// of it stay.
std::string Join(const std::vector<Piece>& pieces) {
  std::string text;
  for (const Piece& piece : pieces) text += piece.text;
  return text;
}

// The first four kinds act on token pieces; InsertBytes and Cut act on raw bytes.
enum class Damage { DeleteToken, DuplicateToken, SwapTokens, ReplaceToken, InsertBytes, Cut };

// Gives the names of the instantiated tests and the printed parameter; "?" only for a value
// outside the enum.
const char* DamageName(Damage damage) {
  switch (damage) {
    case Damage::DeleteToken:
      return "DeleteToken";
    case Damage::DuplicateToken:
      return "DuplicateToken";
    case Damage::SwapTokens:
      return "SwapTokens";
    case Damage::ReplaceToken:
      return "ReplaceToken";
    case Damage::InsertBytes:
      return "InsertBytes";
    case Damage::Cut:
      return "Cut";
  }
  return "?";
}

// Found by gtest when it prints a Damage parameter, so messages show the name rather than a
// number.
void PrintTo(Damage value, std::ostream* out) {
  *out << DamageName(value);
}

// Every kind once: one instantiated test per kind, and the pool from which the occasional extra
// damage is drawn.
constexpr Damage kAllDamage[] = {Damage::DeleteToken,  Damage::DuplicateToken, Damage::SwapTokens,
                                 Damage::ReplaceToken, Damage::InsertBytes,    Damage::Cut};

// Damages one source text and describes what it did.
std::string ApplyDamage(Damage damage, std::string& text, Random& random) {
  // The indices of token pieces only, so a and b always name tokens and never blanks.
  std::vector<Piece> pieces = CutIntoPieces(text);
  std::vector<size_t> tokens;
  for (size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i].isToken) tokens.push_back(i);
  // A text with no token (empty or blanks only) can only take inserted bytes; a and b then stay 0
  // and are not used.
  if (tokens.empty()) damage = Damage::InsertBytes;
  // Both indices are drawn whatever the kind, so every call takes the same draws at this point.
  const size_t a = tokens.empty() ? 0 : random.Pick(tokens);
  const size_t b = tokens.empty() ? 0 : random.Pick(tokens);
  switch (damage) {
    case Damage::DeleteToken:
      // The piece is emptied rather than erased, so the indices of later pieces and the reported
      // index stay valid.
      pieces[a].text.clear();
      text = Join(pieces);
      return "token " + std::to_string(a) + " deleted";
    case Damage::DuplicateToken:
      // Half the time the copy is separated by a blank ("x" becomes "x x"); otherwise it is glued
      // on ("x" becomes "xx"), which makes a different word.
      pieces[a].text += random.Percent(50) ? " " + pieces[a].text : pieces[a].text;
      text = Join(pieces);
      return "token " + std::to_string(a) + " duplicated";
    case Damage::SwapTokens: {
      // A neighbour most of the time, any token otherwise.
      size_t other = b;
      // 70% of the time `other` is the next token after a, wrapping to the first token after the
      // last. With a single token, other equals a and the swap changes nothing.
      if (random.Percent(70)) {
        auto here =
            static_cast<size_t>(std::find(tokens.begin(), tokens.end(), a) - tokens.begin());
        other = here + 1 < tokens.size() ? tokens[here + 1] : tokens[0];
      }
      std::swap(pieces[a].text, pieces[other].text);
      text = Join(pieces);
      return "tokens " + std::to_string(a) + " and " + std::to_string(other) + " swapped";
    }
    case Damage::ReplaceToken: {
      // Keywords, type names, punctuation, malformed or huge numbers and a lone quote, so a
      // replacement can break the syntax, open a string or overflow a number.
      static const std::vector<std::string> kWords = {"VAR",
                                                      "FUNCTION",
                                                      "IF",
                                                      "ELSE",
                                                      "WHILE",
                                                      "DO",
                                                      "EXIT",
                                                      "RETURN",
                                                      "CODESYS",
                                                      "OBJDATA",
                                                      "SYSTEM",
                                                      "EXTERNAL",
                                                      "VOID",
                                                      "STRING",
                                                      "REAL",
                                                      "VECTOR",
                                                      "OBJECT",
                                                      "PFUNC",
                                                      "arg",
                                                      "vect",
                                                      "(",
                                                      ")",
                                                      "{",
                                                      "}",
                                                      "[",
                                                      "]",
                                                      ";",
                                                      ":",
                                                      ",",
                                                      ".",
                                                      "#",
                                                      "!",
                                                      "=",
                                                      "==",
                                                      "&&",
                                                      "|",
                                                      "-",
                                                      "-1",
                                                      "1e",
                                                      "\"",
                                                      "0.",
                                                      "99999999999999999999999999999999999999999",
                                                      "end_sys_globals",
                                                      "IMMEDIATE"};
      // Half the time the replacement is another token of the same text (b), so the damage stays
      // close to what the file already holds.
      std::string replacement = random.Percent(50) ? pieces[b].text : random.Pick(kWords);
      pieces[a].text = replacement;
      text = Join(pieces);
      // The replacement is shown through Printable with a limit of 40, so a long replacement such
      // as a comment token does not fill the description.
      return "token " + std::to_string(a) + " := " + Printable(replacement, 40);
    }
    case Damage::InsertBytes: {
      // Picked 80% of the time; the other draws are any byte from random.Next() cut to a char.
      static const std::vector<char> kBytes = {'\0', '\t', '\r', '\n', '\x1a', '\x7f', '\xff',
                                               '"',  '|',  '[',  ']',  '(',    ')',    '{',
                                               '}',  ';',  '#',  '!',  '.',    '/',    '-'};
      // Below(size + 1) allows insertion after the last byte; on an empty text the only position
      // is 0.
      size_t at = random.Below(text.size() + 1);
      std::string inserted;
      // Between one and six bytes are inserted together as one run.
      const int64_t count = random.Between(1, 6);
      for (int64_t i = 0; i < count; ++i)
        inserted += random.Percent(80) ? random.Pick(kBytes) : static_cast<char>(random.Next());
      text.insert(at, inserted);
      return Printable(inserted) + " inserted at " + std::to_string(at);
    }
    case Damage::Cut: {
      // Keeps a prefix of 0 to size bytes; a length equal to the size leaves the text whole, and 0
      // empties it.
      size_t length = random.Below(text.size() + 1);
      text.resize(length);
      return "cut to " + std::to_string(length);
    }
  }
  // Reached only by a value outside the enum; every listed kind returns inside the switch.
  return "none";
}

// Arguments for Generate: the seed, the approximate line count, and whether round-trip mode is on.
struct Program {
  uint32_t seed;
  int lines;
  bool roundTrip;
};

// Three fixed programs of growing size, with round-trip mode on and off, so every run draws from
// the same sources.
constexpr Program kPrograms[] = {{21, 30, true}, {22, 90, false}, {23, 200, true}};

// Generated on the first call and kept in a function-local static, so all runs share one
// generation; callers copy a program before damaging it.
const std::vector<Sources>& Programs() {
  static const std::vector<Sources> programs = [] {
    std::vector<Sources> result;
    for (const Program& program : kPrograms) {
      testing_support::GeneratedProgram generated =
          Generate(program.seed, program.lines, program.roundTrip);
      // The generated name/text pairs are copied into a vector so that a file can be picked by
      // index.
      result.emplace_back(generated.begin(), generated.end());
    }
    return result;
  }();
  return programs;
}

// Baseline: each undamaged program must compile with exit code 0 and give a non-empty image, so
// the failures of damaged runs come from the damage.
TEST(MutatedSource, UndamagedProgramsCompile) {
  for (const Sources& program : Programs()) {
    std::string image;
    ASSERT_TRUE(CompilesSafely(program, "undamaged program", &image));
    EXPECT_FALSE(image.empty());
  }
}

class MutatedSourceTest : public testing::TestWithParam<Damage> {};

// Each case damages one file of a program one to three times with the damage under test,
// and now and then once more with damage of any kind.
TEST_P(MutatedSourceTest, CompilerEndsCleanly) {
  const Damage damage = GetParam();
  // Up to 150 runs per kind; the loop stops after five failures so that one fault does not flood
  // the output.
  constexpr int kRuns = 150;
  int failures = 0;
  int compiled = 0;
  for (int run = 0; run < kRuns && failures < 5; ++run) {
    // 100019 keeps the seed ranges of the kinds apart while run stays below it. Example:
    // DuplicateToken (value 1), run 3 gives seed 100022. The seed is written into `what`, so a
    // failing case can be run again.
    const uint32_t seed = static_cast<uint32_t>(damage) * 100019u + static_cast<uint32_t>(run);
    Random random(seed);
    const size_t which = random.Below(Programs().size());
    // A copy, so the damage never reaches the programs shared through Programs().
    Sources sources = Programs()[which];
    // The binding refers into the copy, so ApplyDamage changes this one file of `sources` in
    // place.
    auto& [name, text] = sources[random.Below(sources.size())];
    std::string what =
        "program " + std::to_string(which) + ", seed " + std::to_string(seed) + ", " + name + ":";
    const int64_t times = random.Between(1, 3);
    for (int64_t i = 0; i < times; ++i) what += " " + ApplyDamage(damage, text, random) + ";";
    // One run in five takes one more damage of a kind drawn from all six.
    if (random.Percent(20))
      what +=
          " " + ApplyDamage(
                    random.Pick(std::vector<Damage>(std::begin(kAllDamage), std::end(kAllDamage))),
                    text, random);
    std::string image;
    testing::AssertionResult result = CompilesSafely(sources, what, &image);
    if (result && !image.empty()) {
      ++compiled;
      result = DecompilesSafely(image, what + " (decompiling its image)");
    }
    if (!result) {
      ++failures;
      ADD_FAILURE() << result.message();
    }
  }
  RecordProperty("compiled", compiled);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MutatedSourceTest, testing::ValuesIn(kAllDamage),
                         [](const testing::TestParamInfo<Damage>& info) {
                           return std::string(DamageName(info.param));
                         });

// A small complete program whose body is one assignment; most broken sources below are cut from it
// or extended from it.
const std::string kProgram = testing_support::SmallProgram("  x = 1;\n");

struct BrokenSource {
  const char* name;
  std::string text;
};

void PrintTo(const BrokenSource& source, std::ostream* out) {
  *out << source.name;
}

std::vector<BrokenSource> BrokenSources() {
  const std::string program = kProgram;
  // Relies on kProgram ending with "}\n". Cases append statements and a new "}\n" to `body`, or
  // leave it open to test an unclosed body.
  const std::string body = program.substr(0, program.size() - 2);  // without the last "}\n"
  // Each case is compiled as the only file, and CompilesSafely accepts either a clean refusal or
  // an image.
  return {
      {"EmptyFile", ""},
      {"OnlyCtrlZ", "\x1a"},
      {"OnlyNul", std::string(1, '\0')},
      {"OnlyLineBreaks", "\r\n\r\r\n\n"},
      {"CtrlZInTheMiddle", program.substr(0, 30) + "\x1a" + program.substr(30)},
      {"NulInAName", program.substr(0, 20) + std::string(1, '\0') + program.substr(20)},
      {"CodesysAlone", "CODESYS"},
      {"CodesysWithoutNumber", "CODESYS ;"},
      {"UnclosedString", body + "  x = \"abc\n}\n"},
      {"StringUpToTheEnd", body + "  x = \"abc"},
      {"UnclosedVector", "CODESYS 1;\nVAR\n  v : VECTOR = [1 2"},
      {"VectorOfGarbage", "CODESYS 1;\nVAR\n  v : VECTOR = [1 \x01 2];"},
      {"HugeNumber", "CODESYS 1" + std::string(5000, '9') + ";"},
      {"HugeFraction", "CODESYS 1." + std::string(5000, '9') + ";"},
      {"HugeExternalNumber", body.substr(0, body.find("VOID")) +
                                 "VOID FUNCTION f(arg); EXTERNAL -" + std::string(400, '9') +
                                 ";\n"},
      {"LongLine", body + "  x = 1; //" + std::string(200000, 'c') + "\n}\n"},
      {"LongName", body + "  " + std::string(100000, 'a') + " = 1;\n}\n"},
      {"BodyNeverCloses", body},
      {"ParameterListNeverCloses",
       std::string(testing_support::kSmallSystemSection) + "VOID FUNCTION f(a : REAL;"},
      {"SecondDefinitionNeverCloses", program + "VOID FUNCTION f(a : REAL; b"},
      {"NegationTwice", body + "  x = !!x;\n}\n"},
      {"CallWithNineArguments", body + "  f(1, 2, 3, 4, 5, 6, 7, 8, 9);\n}\n"},
      {"FieldOfNothing", body + "  x = x.w.w.w;\n}\n"},
      {"LoneOperators", body + "  = = = ;\n}\n"},
      {"AllBytes",
       [] {
         // Every byte value from 1 to 255 once, in order; the zero byte has its own case, OnlyNul.
         std::string all;
         for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
         return all;
       }()},
  };
}

class BrokenSourceTest : public testing::TestWithParam<BrokenSource> {};

TEST_P(BrokenSourceTest, CompilerEndsCleanly) {
  std::string image;
  ASSERT_TRUE(CompilesSafely({{"a.qc", GetParam().text}}, GetParam().name, &image));
  if (!image.empty()) {
    EXPECT_TRUE(DecompilesSafely(image, GetParam().name));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenSourceTest, testing::ValuesIn(BrokenSources()),
                         [](const testing::TestParamInfo<BrokenSource>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace robustness
