// The lexer: all source files as one stream of tokens, with one token of lookahead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/source_lines.h"
#include "compiler/tokens.h"

namespace treva {

class CompilerContext;

class Lexer {
 public:
  explicit Lexer(CompilerContext& context) : context_(context) {}

  // Starts a pass: no file open, line 0, next file 0, then reads the first token.
  void Reset();
  // If code is not TokNone and the current token differs, reports "Symbole inattendu";
  // otherwise reads the next token.
  void Expect(TokenCode code) {
    if (code != TokenCode::TokNone && code != token_.code) ReportUnexpected();
    ReadToken();
  }
  // Reads the next token as Expect(TokNone) does, for a caller that passes tokens over and
  // looks among them only for keywords, type keywords, punctuation and TokEnd: a name that
  // cannot be a keyword by its initial and length comes as TokNewName without a look-up,
  // and the token text is then not set; a literal comes with its code but not its value.
  void Skip();
  // Skips as Skip does until a VAR, OBJDATA or type keyword, or the end of the input, is
  // current; at least the current token is passed over.
  void SkipToDeclaration();

  const Token& Current() const { return token_; }
  TokenCode Code() const { return token_.code; }

  std::string LineBuffer() const { return std::string(line_); }
  size_t ReadPosition() const { return position_; }
  int64_t LineNumber() const { return lineNumber_; }
  // Lower-case name of the open (or last opened) file.
  const std::string& CurrentFileName() const { return currentFileName_; }
  // Name of the open (or last opened) file as the directory gives it (empty before any).
  std::string CurrentSourceName() const;
  // Lines read from the open (or last opened) file; unlike the line number, it is kept
  // once the file is closed.
  int64_t LinesReadFromFile() const { return linesReadFromFile_; }

  // Splits a file's content into lines: a line ends at CR, LF or CR LF, and a Ctrl-Z
  // ends the content wherever it stands.
  static std::vector<std::string> SplitLines(const std::string& content);

 private:
  [[noreturn]] void ReportUnexpected();
  void ReadToken(bool skipping = false);
  // Moves to the next line, or the next file, that holds a token; false at the end of
  // the input.
  bool ReachNextToken();
  bool AtEndOfLine() const { return position_ >= line_.size(); }
  // The character at index i of the line, or 0 at its end (i is never beyond it).
  unsigned char At(size_t i) const { return static_cast<unsigned char>(line_.data()[i]); }
  bool FileAtEnd() const { return fileLines_.AtEnd(); }
  void ReadNextLine();
  void OpenNextFile();
  void SkipBlanks();
  // An optional "-" and the digit that must follow it; true for a "-".
  bool ReadSign();
  float ReadNumber();
  void ReadIdentifier(bool fieldContext, bool skipping);
  void ReadString();
  // The position of the quote that closes the string literal at the read position.
  size_t ClosingQuote();
  void ReadVector();
  // The "]" after a vector's components.
  void CloseVector();
  // What Skip does with a literal: it passes it over as far as reading it would, with the
  // same errors, but does not compute its value (nor a string's text).
  [[gnu::noinline]] void PassNumber();
  [[gnu::noinline]] void PassString();
  [[gnu::noinline]] void PassVector();

  CompilerContext& context_;
  Token token_;
  bool fileOpen_ = false;
  // Each source's content up to any Ctrl-Z, read when the first pass opens it and kept
  // for the second pass; an entry stays empty until then.
  std::vector<std::optional<std::string>> sources_;
  std::string stringText_;  // the contents of the last string literal read, "|" replaced
  SourceLines fileLines_;   // the lines of the open file after the buffered one
  size_t nextFileIndex_ = 0;
  std::string currentFileName_;
  // The buffered line: a view into the kept source, whose character just after the line
  // (a line break, or the zero after the text) ends every scan.
  std::string_view line_{""};
  size_t position_ = 0;
  int64_t lineNumber_ = 0;
  int64_t linesReadFromFile_ = 0;
};

}  // namespace treva
