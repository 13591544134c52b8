/*
 * Checks the lexer through a CompilerContext built over in-memory source files. The file names are
 * sorted, and their contents are read as one stream of tokens that ends in a TokEnd, repeated on
 * every later read. Reset loads the first token, Current and Code give the current token, and
 * Expect checks its code and reads the next one; the tests pass TokNone to step over any token.
 * Skip and SkipToDeclaration pass tokens over without resolving names, and the tests require them
 * to land where reading does. Errors come as a CompileError carrying a message, a line number, the
 * whole source line and a position.
 */
#include "compiler/lexer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "compiler/compiler_context.h"
#include "tests/support/random.h"
#include "tests/testing_platform/memory_file_system.h"
#include "tests/testing_platform/memory_run.h"

namespace {

using treva::CompileError;
using treva::CompilerContext;
using treva::Token;
using treva::TokenCode;

// A short readable form of a token: its name and, where it has one, its value.
// The short name of a token code.
std::string CodeName(TokenCode code) {
  // The table is indexed by the value of TokenCode, so its order must follow the order in which
  // the codes are declared.
  static const char* const kNames[] = {
      "None",    "Type",   "New",      "Var",   "Field", "Func", "Colon",  "Semi",
      "Dot",     "Assign", "#",        ",",     "+",     "-",    "*",      "/",
      "&",       "|",      "!",        "||",    "&&",    "==",   "!=",     "<",
      ">",       "<=",     ">=",       "{",     "}",     "(",    ")",      "VAR",
      "FUNC",    "IF",     "ELSE",     "WHILE", "DO",    "EXIT", "RETURN", "CODESYS",
      "OBJDATA", "SYSTEM", "EXTERNAL", "Real",  "Str",   "Vec",  "End"};
  return kNames[static_cast<int>(code)];
}

// Symbol tokens print the name as declared, so "A" read from the source shows as Var(a). Reals use
// the stream's default format, so 2.5 prints as "2.5" and -1 prints as "-1".
std::string Describe(const Token& token) {
  std::ostringstream out;
  out << CodeName(token.code);
  switch (token.code) {
    case TokenCode::TokType:
      out << "(" << static_cast<int>(token.type) << ")";
      break;
    case TokenCode::TokNewName:
      out << "(" << token.text << ")";
      break;
    case TokenCode::TokVariable:
    case TokenCode::TokField:
    case TokenCode::TokFunction:
      out << "(" << token.symbol->name << ")";
      break;
    case TokenCode::TokReal:
      out << "(" << token.real << ")";
      break;
    case TokenCode::TokString:
      out << "(" << token.text << ")";
      break;
    case TokenCode::TokVector:
      out << "(" << token.vector[0] << "," << token.vector[1] << "," << token.vector[2] << ")";
      break;
    default:
      break;
  }
  return out.str();
}

class LexerTest : public ::testing::Test {
 protected:
  // A context over the given files (names sorted as the driver sorts them), with the
  // globals a, b, x and o and the function f already declared.
  CompilerContext& MakeContext(std::vector<std::pair<std::string, std::string>> sources) {
    std::vector<std::string> names;
    for (auto& [name, content] : sources) {
      files_.AddFile(name, content);
      names.push_back(name);
    }
    // Sorting here means the order in which the caller lists its files never matters; b, a, c is
    // read as a, b, c.
    std::sort(names.begin(), names.end());
    context_ = std::make_unique<CompilerContext>(files_, run_.Console(), names);
    for (const char* name : {"a", "b", "x", "o"})
      context_->globalTable.Insert(
          std::make_unique<treva::VariableSymbol>(name, image::ValueType::Real));
    context_->globalTable.Insert(
        std::make_unique<treva::FunctionSymbol>("f", image::ValueType::Real));
    return *context_;
  }

  // Every token of the stream up to and including the first TokEnd, in readable form.
  std::string LexFiles(std::vector<std::pair<std::string, std::string>> sources) {
    CompilerContext& context = MakeContext(std::move(sources));
    std::string result;
    context.lexer.Reset();
    // The guard ends the loop if TokEnd never comes, so a fault in the lexer fails the test
    // instead of hanging it.
    for (int guard = 0; guard < 1000; ++guard) {
      if (!result.empty()) result += " ";
      result += Describe(context.lexer.Current());
      if (context.lexer.Code() == TokenCode::TokEnd) break;
      // Expect with TokNone is used as "step to the next token, whatever this one is".
      context.lexer.Expect(TokenCode::TokNone);
    }
    return result;
  }
  std::string Lex(const std::string& text) { return LexFiles({{"a.qc", text}}); }

  // The error that lexing the text stops with.
  CompileError LexError(const std::string& text) {
    try {
      std::string tokens = Lex(text);
      ADD_FAILURE() << "no error; tokens: " << tokens;
    } catch (const CompileError& error) {
      return error;
    }
    return CompileError("", -1, "", 0);
  }

  platform::MemoryFileSystem files_;
  testing_platform::MemoryEnvironment run_{files_};
  std::unique_ptr<CompilerContext> context_;
};

TEST_F(LexerTest, TokensOfEveryKind) {
  struct Case {
    const char* text;
    const char* tokens;
  };
  // A minus directly before a digit joins the number, even after a name ("x-1"). A number starts
  // only at a digit, so ".5" lexes as a Dot and then 5. A dot that ends a number is taken into it
  // ("1.x"). Operators are read greedily ("&&&" gives && then &), and there is no "=<" operator.
  // In a string, "|" becomes a newline and "//" is plain text. Keywords and declared names match
  // in any case, while new names keep their own spelling.
  const Case cases[] = {
      {"a==b", "Var(a) == Var(b) End"},
      {"a=b", "Var(a) Assign Var(b) End"},
      {"a=<b", "Var(a) Assign < Var(b) End"},
      {"&&&", "&& & End"},
      {"|||", "|| | End"},
      {"x-1", "Var(x) Real(-1) End"},
      {"x - 1", "Var(x) - Real(1) End"},
      {"-.5", "- Dot Real(5) End"},
      {"1. 007 2.5 0", "Real(1) Real(7) Real(2.5) Real(0) End"},
      {"1.x", "Real(1) Var(x) End"},
      {"[1 -2 3.5]", "Vec(1,-2,3.5) End"},
      {"[  1   2   3  ]x", "Vec(1,2,3) Var(x) End"},
      {"\"a|b\"", "Str(a\nb) End"},
      {"\"x // y\" \"\"", "Str(x // y) Str() End"},
      {"; { } : + * / ! != < <= > >= ( ) . # ,",
       "Semi { } Colon + * / ! != < <= > >= ( ) Dot # , End"},
      {"!!a", "! ! Var(a) End"},
      {"while While WHILE wHiLe", "WHILE WHILE WHILE WHILE End"},
      {"var function if else do exit return codesys objdata system external",
       "VAR FUNC IF ELSE DO EXIT RETURN CODESYS OBJDATA SYSTEM EXTERNAL End"},
      {"void string Real VECTOR object pfunc",
       "Type(0) Type(1) Type(2) Type(3) Type(4) Type(6) End"},
      {"A F Speed a_1b2 arg vect", "Var(a) Func(f) New(Speed) New(a_1b2) New(arg) New(vect) End"},
      {"a // b c\nb", "Var(a) Var(b) End"},
      {"a\b\b b", "Var(a) Var(b) End"},
      {"a.b", "Var(a) Dot Var(b) End"},
      {"//only a comment\n   \n\na", "Var(a) End"},
  };
  for (const Case& c : cases) {
    // Assigning keeps the object that run_ refers to, and gives each case fresh files.
    files_ = platform::MemoryFileSystem();
    EXPECT_EQ(Lex(c.text), c.tokens) << "source: " << c.text;
  }
}

TEST_F(LexerTest, RealLiteralsRoundEachStepToFloat) {
  // The seven literals are 0.1, 16777217, 123456789, 0.5, 1 followed by 39 zeros, the same value
  // negated, and 3.4028235.
  CompilerContext& context = MakeContext(
      {{"a.qc", "0.1 16777217 123456789 0.5 " + std::string("1") + std::string(39, '0') + " -1" +
                    std::string(39, '0') + " 3.4028235"}});
  context.lexer.Reset();
  std::vector<float> values;
  while (context.lexer.Code() == TokenCode::TokReal) {
    values.push_back(context.lexer.Current().real);
    context.lexer.Expect(TokenCode::TokReal);
  }
  ASSERT_EQ(values.size(), 7u);
  EXPECT_EQ(values[0], 0.1f);         // 1 * float(0.1) + 0
  EXPECT_EQ(values[1], 16777216.0f);  // 1677721 * 10 + 7 rounds to the even float
  // 12345678 × 10 rounds to 123456784, because floats are 8 apart at this size; adding 9 then
  // gives 123456792.
  EXPECT_EQ(values[2], 123456792.0f);
  EXPECT_EQ(values[3], 0.5f);
  // 1 followed by 39 zeros is above the largest float, so the running value overflows to infinity;
  // with the minus joined on, the value is negative infinity.
  EXPECT_EQ(values[4], std::numeric_limits<float>::infinity());
  EXPECT_EQ(values[5], -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isfinite(values[6]));
}

TEST_F(LexerTest, FilesFormOneStreamAndTheEndRepeats) {
  CompilerContext& context =
      MakeContext({{"b.qc", "b\n\n  ;"}, {"a.qc", "a"}, {"c.qc", "// nothing yet\nx"}});
  context.lexer.Reset();
  struct Seen {
    std::string token;
    int64_t line;
    std::string file;
  };
  std::vector<Seen> seen;
  for (int i = 0; i < 7; ++i) {
    seen.push_back({Describe(context.lexer.Current()), context.lexer.LineNumber(),
                    context.lexer.CurrentFileName()});
    context.lexer.Expect(TokenCode::TokNone);
  }
  const std::vector<std::pair<std::string, int64_t>> expected = {
      {"Var(a)", 1}, {"Var(b)", 1}, {"Semi", 3}, {"Var(x)", 2}, {"End", 0}, {"End", 0}, {"End", 0}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].token, expected[i].first) << i;
    EXPECT_EQ(seen[i].line, expected[i].second) << i;
  }
  EXPECT_EQ(seen[1].file, "b.qc");
  EXPECT_EQ(seen[3].file, "c.qc");
  // Each file's name was shown once, when its first token was needed.
  EXPECT_EQ(run_.Output(), "\r        a.qc\r        b.qc\r        c.qc");
}

TEST_F(LexerTest, ResetStartsTheStreamAgain) {
  CompilerContext& context = MakeContext({{"a.qc", "a b"}});
  context.lexer.Reset();
  context.lexer.Expect(TokenCode::TokNone);
  context.lexer.Expect(TokenCode::TokNone);
  EXPECT_EQ(context.lexer.Code(), TokenCode::TokEnd);
  context.lexer.Reset();
  EXPECT_EQ(Describe(context.lexer.Current()), "Var(a)");
  EXPECT_EQ(context.lexer.LineNumber(), 1);
}

TEST_F(LexerTest, LineEndsAtCarriageReturnLineFeedOrBoth) {
  for (const char* text : {"a\r\nb\r\n\r\nx\r\n", "a\nb\n\nx\n", "a\rb\r\rx", "a\r\nb\n\rx"}) {
    files_ = platform::MemoryFileSystem();
    CompilerContext& context = MakeContext({{"a.qc", text}});
    context.lexer.Reset();
    std::vector<int64_t> lines;
    while (context.lexer.Code() != TokenCode::TokEnd) {
      lines.push_back(context.lexer.LineNumber());
      context.lexer.Expect(TokenCode::TokNone);
    }
    EXPECT_EQ(lines, (std::vector<int64_t>{1, 2, 4})) << testing::PrintToString(text);
  }
}

TEST_F(LexerTest, CtrlZEndsTheFile) {
  // Character 26 ends the file; everything after it is ignored, even text on later lines.
  EXPECT_EQ(Lex("a\r\nb\x1a x \n x"), "Var(a) Var(b) End");
  EXPECT_EQ(Lex("a\x1a"), "Var(a) End");
}

TEST_F(LexerTest, LongLinesAreReadWhole) {
  std::string line =
      std::string(5000, ' ') + "a" + std::string(3000, ' ') + "\"" + std::string(2000, 'z') + "\"";
  std::string tokens = Lex(line);
  EXPECT_EQ(tokens, "Var(a) Str(" + std::string(2000, 'z') + ") End");
}

TEST_F(LexerTest, LineNumbersAreNotLimited) {
  std::string text(40000, '\n');
  text += "a";
  CompilerContext& context = MakeContext({{"a.qc", text}});
  context.lexer.Reset();
  EXPECT_EQ(context.lexer.LineNumber(), 40001);
}

TEST_F(LexerTest, FieldContextAfterDotOnceTheFieldTableIsInstalled) {
  CompilerContext& context = MakeContext({{"a.qc", "o.Weight a.b"}});
  // Inserting the field has no effect until fieldTableInstalled is set.
  context.fieldTable.Insert(
      std::make_unique<treva::VariableSymbol>("weight", image::ValueType::Real));
  // Before installation (the declaration pass): any name after ".".
  context.lexer.Reset();
  std::string tokens;
  while (context.lexer.Code() != TokenCode::TokEnd) {
    tokens += Describe(context.lexer.Current()) + " ";
    context.lexer.Expect(TokenCode::TokNone);
  }
  // Before installation, a name after a dot is looked up like any other name: Weight is new, and b
  // is the global b.
  EXPECT_EQ(tokens, "Var(o) Dot New(Weight) Var(a) Dot Var(b) ");

  context.fieldTableInstalled = true;
  context.lexer.Reset();
  EXPECT_EQ(Describe(context.lexer.Current()), "Var(o)");
  context.lexer.Expect(TokenCode::TokNone);
  context.lexer.Expect(TokenCode::TokDot);
  EXPECT_EQ(Describe(context.lexer.Current()), "Field(weight)");
  context.lexer.Expect(TokenCode::TokField);
  // This Expect reads the Dot; the Expect after it then reads b, which is where the error is
  // raised.
  context.lexer.Expect(TokenCode::TokVariable);
  try {
    context.lexer.Expect(TokenCode::TokDot);
    FAIL() << "b is not a field";
  } catch (const CompileError& error) {
    EXPECT_EQ(error.message, "Variable d'objet attendue");
    EXPECT_EQ(error.position, 12u);  // just after b, before any blank is skipped
  }
}

TEST_F(LexerTest, ErrorsStopAtTheCharacterThatCausedThem) {
  struct Case {
    std::string text;
    const char* message;
    int64_t line;
    size_t position;
  };
  // Each position is the index of the character that failed. An unterminated string fails at the
  // end of its line (4). A comma fails where a real is expected (2). A fourth number fails where
  // "]" is expected (7). A comment inside a vector skips to the end of the line (10). A "-"
  // standing alone is taken as a sign, and the error falls just after it (4).
  const Case cases[] = {
      {"a\tb", "Caractère inconnu", 1, 1},
      {"a\n@", "Caractère inconnu", 2, 0},
      {"_a", "Caractère inconnu", 1, 0},
      {"a ]", "Caractère inconnu", 1, 2},
      {"a \xc3\xa9", "Caractère inconnu", 1, 2},
      {"a % b", "Caractère inconnu", 1, 2},
      {"\"abc", "Fin de ligne avant fin de chaîne", 1, 4},
      {"\"abc\ndef\"", "Fin de ligne avant fin de chaîne", 1, 4},
      {"[1, 2, 3]", "Valeur réelle attendue", 1, 2},
      {"[1 2]", "Valeur réelle attendue", 1, 4},
      {"[1 2 3 4]", "\"]\" attendu", 1, 7},
      {"[1 2 3", "\"]\" attendu", 1, 6},
      {"[1 2 // 3]", "Valeur réelle attendue", 1, 10},
      {"[1 - 2 3]", "Valeur réelle attendue", 1, 4},
  };
  for (const Case& c : cases) {
    files_ = platform::MemoryFileSystem();
    CompileError error = LexError(c.text);
    EXPECT_EQ(error.message, c.message) << c.text;
    EXPECT_EQ(error.lineNumber, c.line) << c.text;
    EXPECT_EQ(error.position, c.position) << c.text;
  }
}

TEST_F(LexerTest, ErrorsShowTheWholeLineTheyStoppedIn) {
  // The line shown ends at its own break, or at the end of the text; a zero byte belongs
  // to the line: it is an unknown character, and a plain one inside a string or a comment.
  using namespace std::string_literals;
  struct Case {
    std::string text;
    const char* message;
    int64_t line;
    size_t position;
    std::string sourceLine;
  };
  const Case cases[] = {
      {"a \0 b\nc"s, "Caractère inconnu", 1, 2, "a \0 b"s},
      {"a // \0\r\n\"x\0y\"\r\n@ z"s, "Caractère inconnu", 3, 0, "@ z"},
      {"a\r\n\"abc\r\nb", "Fin de ligne avant fin de chaîne", 2, 4, "\"abc"},
      {"a\r\"b\0c"s, "Fin de ligne avant fin de chaîne", 2, 4, "\"b\0c"s},
      {"a\n\nb c ]\n\n", "Caractère inconnu", 3, 4, "b c ]"},
      {"a\n[1 2\r3]", "Valeur réelle attendue", 2, 4, "[1 2"},
  };
  for (const Case& c : cases) {
    files_ = platform::MemoryFileSystem();
    CompileError error = LexError(c.text);
    EXPECT_EQ(error.message, c.message) << testing::PrintToString(c.text);
    EXPECT_EQ(error.lineNumber, c.line) << testing::PrintToString(c.text);
    EXPECT_EQ(error.position, c.position) << testing::PrintToString(c.text);
    EXPECT_EQ(error.sourceLine, c.sourceLine) << testing::PrintToString(c.text);
  }
  // Inside a string and inside a comment, the zero byte is kept as plain text.
  EXPECT_EQ(Lex("\"x\0y\" // \0\nb"s), "Str(" + "x\0y"s + ") Var(b) End");
}

TEST_F(LexerTest, UnexpectedTokenLeavesThePositionAfterItsBlanks) {
  CompilerContext& context = MakeContext({{"a.qc", "a   b // c\nx"}});
  context.lexer.Reset();
  try {
    context.lexer.Expect(TokenCode::TokSemicolon);
    FAIL();
  } catch (const CompileError& error) {
    EXPECT_EQ(error.message, "Symbole inattendu");
    EXPECT_EQ(error.lineNumber, 1);
    EXPECT_EQ(error.sourceLine, "a   b // c");
    EXPECT_EQ(error.position, 4u);  // under the last blank before b
  }
  context.lexer.Expect(TokenCode::TokVariable);
  try {
    context.lexer.Expect(TokenCode::TokSemicolon);
    FAIL();
  } catch (const CompileError& error) {
    EXPECT_EQ(error.position, 10u);  // the comment moved the position to the end of the line
  }
}

TEST_F(LexerTest, FilesWithoutTokensCannotBeRead) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    int64_t line;
    std::string sourceLine;
    size_t position;
  };
  // Until a line of the empty file is read, the buffer and the read position are those
  // of the last line read from the file before it.
  const Case cases[] = {
      {{{"a.qc", ""}}, 0, "", 0},
      {{{"a.qc", "   \n// note\n\b"}}, 3, "\b", 1},
      {{{"a.qc", "a"}, {"b.qc", "\x1a a"}}, 0, "a", 1},
      {{{"a.qc", "a\nx = 1; // end"}, {"b.qc", ""}}, 0, "x = 1; // end", 13},
  };
  for (const Case& c : cases) {
    files_ = platform::MemoryFileSystem();
    try {
      LexFiles(c.files);
      ADD_FAILURE() << "no error";
    } catch (const CompileError& error) {
      EXPECT_EQ(error.message, "Erreur de lecture / fichier vide");
      EXPECT_EQ(error.lineNumber, c.line);
      EXPECT_EQ(error.sourceLine, c.sourceLine);
      EXPECT_EQ(error.position, c.position);
    }
  }
}

TEST_F(LexerTest, AFileThatCannotBeOpenedIsReportedOnLineOne) {
  files_.AddDirectory("old.qc");
  context_ =
      std::make_unique<CompilerContext>(files_, run_.Console(), std::vector<std::string>{"old.qc"});
  try {
    context_->lexer.Reset();
    FAIL();
  } catch (const CompileError& error) {
    EXPECT_EQ(error.message, "Erreur de lecture / fichier vide");
    EXPECT_EQ(error.lineNumber, 1);
    EXPECT_EQ(error.sourceLine, "");
    EXPECT_EQ(error.position, 0u);
  }
}

TEST_F(LexerTest, AFileThatCannotBeOpenedAfterAnotherShowsTheLastLineRead) {
  files_.AddFile("a.qc", "a\nb  ");
  files_.AddDirectory("b.qc");
  context_ = std::make_unique<CompilerContext>(files_, run_.Console(),
                                               std::vector<std::string>{"a.qc", "b.qc"});
  context_->lexer.Reset();
  context_->lexer.Expect(TokenCode::TokNone);
  try {
    context_->lexer.Expect(TokenCode::TokNone);
    FAIL();
  } catch (const CompileError& error) {
    EXPECT_EQ(error.message, "Erreur de lecture / fichier vide");
    EXPECT_EQ(error.lineNumber, 1);
    // The buffer still holds a.qc's second line, and the position is its end (3). The line number,
    // however, is 1.
    EXPECT_EQ(error.sourceLine, "b  ");
    EXPECT_EQ(error.position, 3u);
  }
}

}  // namespace

namespace {

TEST_F(LexerTest, SkipRecognisesOnlyKeywords) {
  // Skip gives keywords, type keywords, punctuation, literals and the end as Expect does;
  // any other name comes as a new name (its text unset), even a known one shaped like a
  // keyword. A literal comes with its code only: nothing reads the value of a token passed
  // over.
  const std::string text = "Var ObjData real FUNCTION x f Vaxx Vxy abcdefghi { } ; \"s\" 2";
  CompilerContext& context = MakeContext({{"a.qc", text}});
  // Vaxx is a known global, but its shape is that of a keyword.
  context.globalTable.Insert(
      std::make_unique<treva::VariableSymbol>("Vaxx", image::ValueType::Real));
  auto read = [&](bool skip) {
    std::string tokens;
    context.lexer.Reset();
    while (context.lexer.Code() != TokenCode::TokEnd) {
      const Token& token = context.lexer.Current();
      // Skip leaves new names without text and literals without value, so these tokens are shown
      // by their code only.
      const bool byCode =
          token.code == TokenCode::TokNewName ||
          (skip && (token.code == TokenCode::TokString || token.code == TokenCode::TokReal));
      tokens += (byCode ? CodeName(token.code) : Describe(token)) + " ";
      if (skip)
        context.lexer.Skip();
      else
        context.lexer.Expect(TokenCode::TokNone);
    }
    return tokens;
  };
  EXPECT_EQ(read(true), "VAR OBJDATA Type(2) FUNC New New New New New { } Semi Str Real ");
  EXPECT_EQ(read(false),
            "VAR OBJDATA Type(2) FUNC Var(x) Func(f) Var(Vaxx) New New { } Semi Str(s) Real(2) ");
}

TEST_F(LexerTest, SkipToDeclarationStopsAtAGroupAFunctionOrTheEnd) {
  // Each stop, and the place after it: VAR, OBJDATA and a type keyword stop it, other
  // keywords and names shaped like them do not; the current token is always passed over.
  CompilerContext& context = MakeContext(
      {{"a.qc", "Var  1 \"Var\" [1 2 3] Vars IF ObjData x REAL\n{ } Function ; vector"}});
  context.lexer.Reset();
  std::string stops;
  while (context.lexer.Code() != TokenCode::TokEnd) {
    // The current token is always passed over, so the loop moves forward even when it already
    // stands on a stop.
    context.lexer.SkipToDeclaration();
    stops += CodeName(context.lexer.Code()) + "@" + std::to_string(context.lexer.LineNumber()) +
             ":" + std::to_string(context.lexer.ReadPosition()) + " ";
  }
  // ReadPosition is the place just after the stop; REAL and vector each end their line. At the
  // end, the position of the last line is kept, but the line number drops to 0.
  EXPECT_EQ(stops, "OBJDATA@1:37 Type@1:43 Type@2:21 End@0:21 ");
}

TEST_F(LexerTest, SkipEndsLiteralsAndReportsTheirErrorsAsReadingDoes) {
  // Passing a literal over leaves the lexer where reading it does (the same token codes at
  // the same lines and positions), and stops with the same error at the same place.
  const char* const texts[] = {
      "1 22.5 -3 -4.25 5. 6.7.8 9..1 -0.5- ;",
      "[1 2 3] [ -1.5  2. -3 ]; [4 5 6]",
      "\"a|b\" \"\" \"x\"\"y\" ;\n  \"z\" 7",
      "; [1 2 - 3]",
      "; [1 2 3 4]",
      "; [1 2",
      "; [1 x 3]",
      "; \"never closed",
      "; 1 \"closed\" \"not",
  };
  for (const char* text : texts) {
    // The same context is traced twice, once by Skip and once by Expect, and Reset restarts the
    // stream before each trace.
    CompilerContext& context = MakeContext({{"a.qc", text}});
    auto trace = [&](bool skip) {
      std::ostringstream out;
      try {
        context.lexer.Reset();
        while (context.lexer.Code() != TokenCode::TokEnd) {
          out << static_cast<int>(context.lexer.Code()) << "@" << context.lexer.LineNumber() << ":"
              << context.lexer.ReadPosition() << " ";
          // Codes are printed as numbers, so a difference in the token code shows up even where
          // the names printed for two codes would look alike.
          if (skip)
            context.lexer.Skip();
          else
            context.lexer.Expect(TokenCode::TokNone);
        }
      } catch (const CompileError& error) {
        out << error.message << "@" << error.lineNumber << ":" << error.position << " ["
            << error.sourceLine << "]";
      }
      return out.str();
    };
    EXPECT_EQ(trace(true), trace(false)) << text;
  }
}

TEST_F(LexerTest, SkipToDeclarationPassesLinesOverAsReadingEachTokenDoes) {
  // Lines without a string, a vector or an error are passed over whole; the stops, the
  // places after them, the lines counted and every error with its place and line must be
  // those of passing over one token at a time. Random lines over pieces that test each
  // rule of that shortcut: keywords and names shaped like them, numbers run into names,
  // "_", comments, literals, characters that start no token, long lines, every break.
  using namespace std::string_literals;
  const std::vector<std::string> plain = {"var",
                                          "VAR",
                                          "Real",
                                          "objdata",
                                          "Vector",
                                          "String",
                                          "pfunc",
                                          "void",
                                          "object",
                                          "if",
                                          "While",
                                          "a",
                                          "x1",
                                          "count12",
                                          "dir_x",
                                          "vars",
                                          "Varx",
                                          "reals",
                                          "12",
                                          "3.5",
                                          "5.",
                                          "-",
                                          "-4",
                                          ".",
                                          ".5",
                                          "/",
                                          "=",
                                          "==",
                                          "&&",
                                          "|",
                                          ";",
                                          "{",
                                          "}",
                                          "(",
                                          ")",
                                          ",",
                                          "#",
                                          ":",
                                          "+",
                                          "*",
                                          "<",
                                          ">=",
                                          "!",
                                          "\b",
                                          "objdata2",
                                          "a.b",
                                          "x/y",
                                          "// var \"",
                                          std::string(40, 'q'),
                                          "\"s\"",
                                          "\"var\"",
                                          "[1 2 3]",
                                          "[-1 .5 2]",
                                          "\"a//b\"",
                                          "\"[x]\" ",
                                          "\"_ @ ] \t\"",
                                          "\"\"",
                                          "[ 1  2  3 ]",
                                          "[1. 2.5 -3.]",
                                          "[1 2 3]x",
                                          "\"x\"y",
                                          "12\"z\"",
                                          "\"Real\"var",
                                          "\"x\0y\"\"objdata\""s};
  // Pieces that break a rule the shortcut has to keep: underscores, numbers running into names,
  // open strings, malformed vectors, characters that start no token.
  const std::vector<std::string> rare = {
      "_b",     "7_",       "12abc",    "1.5var",   "\"open",    "[1 2",    "]",          "@",
      "\t",     "\0"s,      "3._",      "1.e5",     "[1 2 3 4]", "[a 2 3]", "[1 // 2 3]", "[1 2 -]",
      "[1 2 3", "[1\b2 3]", "\"a\"b\"", "[1 2 .5]", "[1 2]",     "@1 2 3]", "[// 1 2 3]"};
  const std::vector<std::string> breaks = {"\n", "\r\n", "\r", "\n\n", "\r\n  \r\n"};
  // A fixed seed makes every round, and any failure, repeat identically.
  testing_support::Random random(1400);
  auto line = [&] {
    std::string text(random.Below(4u), ' ');
    for (int piece = random.Between(0, 12); piece > 0; --piece) {
      // About 2% of the pieces are rare, so most lines still pass over whole, and errors stay
      // occasional.
      text += random.Percent(2) ? random.Pick(rare) : random.Pick(plain);
      // About 15% of the pieces have no blank after them, so they run straight into the next
      // piece.
      if (!random.Percent(15)) text += ' ';
    }
    return text;
  };
  for (int round = 0; round < 1500; ++round) {
    std::vector<std::pair<std::string, std::string>> sources;
    for (const char* name : {"a.qc", "b.qc"}) {
      std::string text;
      for (int lines = random.Between(1, 25); lines > 0; --lines)
        text += line() + (lines > 1 || random.Percent(50) ? random.Pick(breaks) : "");
      sources.emplace_back(name, text);
    }
    files_ = platform::MemoryFileSystem();
    CompilerContext& context = MakeContext(sources);
    auto trace = [&](bool tokenByToken) {
      std::ostringstream out;
      try {
        context.lexer.Reset();
        while (context.lexer.Code() != TokenCode::TokEnd) {
          out << CodeName(context.lexer.Code()) << "@" << context.lexer.LineNumber() << ":"
              << context.lexer.ReadPosition() << "/" << context.lexer.LinesReadFromFile() << " ";
          if (!tokenByToken) {
            context.lexer.SkipToDeclaration();
            continue;
          }
          // This do-while does by hand what SkipToDeclaration does: it passes the current token,
          // then stops at a token that starts a declaration or at the end.
          do context.lexer.Skip();
          while (!treva::StartsDeclaration(context.lexer.Code()) &&
                 context.lexer.Code() != TokenCode::TokEnd);
        }
      } catch (const CompileError& error) {
        out << error.message << "@" << error.lineNumber << ":" << error.position << " ["
            << error.sourceLine << "]";
      }
      return out.str();
    };
    const std::string expected = trace(true);
    // ASSERT stops at the first round that differs and prints both of its sources.
    ASSERT_EQ(trace(false), expected) << testing::PrintToString(sources[0].second) << "\n"
                                      << testing::PrintToString(sources[1].second);
  }
}

TEST_F(LexerTest, KeywordShapes) {
  CompilerContext& context = MakeContext({{"a.qc", "a"}});
  for (const char* keyword :
       {"VAR",    "FUNCTION", "IF",      "ELSE",   "WHILE",    "DO",      "EXIT",
        "RETURN", "CODESYS",  "OBJDATA", "SYSTEM", "EXTERNAL", "VOID",    "STRING",
        "REAL",   "VECTOR",   "OBJECT",  "PFUNC",  "pfunc",    "eXtErNaL"})
    EXPECT_TRUE(context.MayBeKeyword(keyword[0], std::string_view(keyword).size())) << keyword;
  // MayBeKeyword takes a first letter in either case and a length: "v" with length 4 matches VOID.
  // No keyword starts with v and has 5 letters, and none starts with a.
  EXPECT_TRUE(context.MayBeKeyword('v', 4));  // like VOID
  EXPECT_FALSE(context.MayBeKeyword('v', 5));
  EXPECT_FALSE(context.MayBeKeyword('a', 3));
  EXPECT_FALSE(context.MayBeKeyword('_', 3));
  EXPECT_FALSE(context.MayBeKeyword('R', 40));
}

TEST_F(LexerTest, TheSecondPassReadsTheTextOfTheFirst) {
  // Each source is read once: a file changed after the first pass is read as it was.
  CompilerContext& context = MakeContext({{"a.qc", "a\r\n  b // c\r\n"}, {"b.qc", "x"}});
  context.lexer.Reset();
  while (context.lexer.Code() != TokenCode::TokEnd) context.lexer.Expect(TokenCode::TokNone);
  // The files are replaced after the first pass; the second pass must still read the text as it
  // was first read.
  files_.AddFile("a.qc", "changed");
  files_.AddFile("b.qc", "");
  context.lexer.Reset();
  EXPECT_EQ(Describe(context.lexer.Current()), "Var(a)");
  context.lexer.Expect(TokenCode::TokNone);
  EXPECT_EQ(Describe(context.lexer.Current()), "Var(b)");
  // The line break is not part of the buffer.
  EXPECT_EQ(context.lexer.LineBuffer(), "  b // c");
  // After b, the blank and the comment are already passed, so the position is the end of the line,
  // 8.
  EXPECT_EQ(context.lexer.ReadPosition(), 8u);
  EXPECT_EQ(context.lexer.LineNumber(), 2);
  context.lexer.Expect(TokenCode::TokNone);
  EXPECT_EQ(Describe(context.lexer.Current()), "Var(x)");
  EXPECT_EQ(context.lexer.CurrentFileName(), "b.qc");
  context.lexer.Expect(TokenCode::TokNone);
  EXPECT_EQ(context.lexer.Code(), TokenCode::TokEnd);
  EXPECT_EQ(context.lexer.LineNumber(), 0);
}

}  // namespace

namespace {

TEST_F(LexerTest, EveryFirstCharacterStartsItsToken) {
  // Each byte at the start of a token, followed by a blank: the tokens of the rules, and
  // "Caractère inconnu" for every character that starts none.
  const std::map<unsigned char, std::string> known = {
      {';', "Semi"}, {'{', "{"},   {'}', "}"}, {':', "Colon"}, {'=', "Assign"},
      {'+', "+"},    {'-', "-"},   {'*', "*"}, {'/', "/"},     {'&', "&"},
      {'|', "|"},    {'!', "!"},   {'<', "<"}, {'>', ">"},     {'(', "("},
      {')', ")"},    {'.', "Dot"}, {'#', "#"}, {',', ","}};
  for (int code = 1; code < 256; ++code) {
    const auto c = static_cast<unsigned char>(code);
    // These characters are skipped because each is tested elsewhere: the line breaks, character
    // 26, the blanks (space and character 8), and the quote and "[" that open literals.
    if (c == '\r' || c == '\n' || c == 26 || c == ' ' || c == 8 || c == '"' || c == '[') continue;
    const std::string text = std::string(1, static_cast<char>(c)) + " ";
    std::string expected;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
      expected = "New(" + std::string(1, static_cast<char>(c)) + ") End";
    else if (c >= '0' && c <= '9')
      expected = "Real(" + std::to_string(c - '0') + ") End";
    else if (known.count(c) != 0)
      expected = known.at(c) + " End";
    // The names the context declares, found in either case.
    const char lower = static_cast<char>(c | 0x20);
    if (std::string_view("abxo").find(lower) != std::string_view::npos && c >= 'A')
      expected = std::string("Var(") + lower + ") End";
    if (lower == 'f' && c >= 'A') expected = "Func(f) End";
    if (expected.empty()) {
      EXPECT_EQ(LexError(text).message, "Caractère inconnu") << code;
    } else {
      EXPECT_EQ(Lex(text), expected) << code;
    }
  }
}

TEST_F(LexerTest, NamesOfEveryLengthAroundSixteenCharacters) {
  // A name is read whole, and ends at the first character that is not a letter, a digit or
  // "_", wherever that stands (the scan takes sixteen characters at a time).
  const std::pair<const char*, const char*> followers[] = {
      {"", " End"},           {";", " Semi End"}, {"  ;", " Semi End"}, {"\r\nb", " Var(b) End"},
      {"\nb", " Var(b) End"}, {"{", " { End"},    {"/", " / End"},      {"(", " ( End"}};
  // The lengths lie around 8, 16 and 32, so a name can end just before, on or just after each
  // 16-character step of the scan.
  for (size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 40u}) {
    std::string name;
    // Every name starts with N, so it is never one of the declared names or a keyword, and it
    // mixes letters of both cases, "_" and a digit.
    for (size_t i = 0; i < length; ++i) name.push_back("NaZ_9q"[i % 6]);
    for (auto [after, tokens] : followers)
      EXPECT_EQ(Lex(name + after), "New(" + name + ")" + tokens) << length << " " << after;
    // A character that starts no token, right after the name: the caret stands on it.
    for (const char* after : {"@", "`", "\x80", "\t"}) {
      const CompileError error = LexError(name + after);
      EXPECT_EQ(error.message, "Caractère inconnu") << length;
      EXPECT_EQ(error.position, length) << length;
    }
  }
}

}  // namespace
