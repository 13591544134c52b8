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
  // is not a keyword or type keyword comes as TokNewName, without a look-up in the symbol
  // tables and with its text not set; a literal comes with its code but not its value.
  void Skip();
  // Skips as Skip does until a VAR, OBJDATA or type keyword, or the end of the input, is
  // current; at least the current token is passed over.
  void SkipToDeclaration();

  const Token& Current() const { return token_; }
  TokenCode Code() const { return token_.code; }

  // The buffered line, the read position in it and its number in the open file (0 once
  // the last file is closed).
  std::string LineBuffer() const { return std::string(lineBegin_, LineEnd()); }
  size_t ReadPosition() const { return static_cast<size_t>(cursor_ - lineBegin_); }
  int64_t LineNumber() const { return lineNumber_; }
  // Lower-case name of the open (or last opened) file.
  const std::string& CurrentFileName() const { return currentFileName_; }
  // The entry of the source list that names the open (or last opened) file, as the
  // directory gives it; null before any.
  const std::string* CurrentSource() const;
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
  bool AtEndOfLine() const { return cursor_ >= lineLimit_ || *cursor_ == '\r' || *cursor_ == '\n'; }
  // The end of the buffered line: its line break, or the end of the text that holds it.
  const char* LineEnd() const {
    return lineBegin_ + LineBreak(lineBegin_, 0, static_cast<size_t>(lineLimit_ - lineBegin_));
  }
  // The text from the buffered line on, for the scans of literals, and the read position
  // in it.
  std::string_view TextFromLine() const {
    return std::string_view(lineBegin_, static_cast<size_t>(lineLimit_ - lineBegin_));
  }
  // From the end of a line of the open file, passes over the lines that follow it as
  // SkipToDeclaration would, as long as each one is plain (see PlainLineEnd); stops at the
  // first token of the first line that is not, or at the end of the last line of the file.
  void PassPlainLines();
  // Where the line ends that holds `text`, the read position after blanks, when reading
  // its tokens from there would meet nothing but names, numbers, blanks, punctuation and a
  // comment, no error and no token that starts a declaration; null otherwise, and for a
  // line too long to be classified at once.
  const char* PlainLineEnd(const char* text) const;
  // Whether the `length` characters at `name` are a keyword that starts a declaration.
  bool IsDeclarationKeyword(const char* name, size_t length) const;
  // Makes the line of the open file that begins at nextLine_ the buffered one.
  void ReadNextLine();
  // Sets nextLine_ after the end of the buffered line of the open file.
  void PassLineBreak();
  void OpenNextFile();
  [[gnu::always_inline]] inline void SkipBlanks();
  // An optional "-" and the digit that must follow it; true for a "-".
  bool ReadSign();
  float ReadNumber();
  void ReadIdentifier(bool fieldContext, bool skipping);
  void ReadString();
  // The quote that closes the string literal at the read position.
  const char* ClosingQuote();
  void ReadVector();
  // The "]" after a vector's components.
  void CloseVector();
  // What Skip does with a literal: it passes it over as far as reading it would, with the
  // same errors, but does not compute its value (nor a string's text).
  [[gnu::noinline]] void PassNumber();
  [[gnu::noinline]] void PassString();
  [[gnu::noinline]] void PassVector();

  // Zero bytes kept after each source's text: a scan may read up to 16 bytes from any place
  // of a line up to its end.
  static constexpr size_t kSourcePadding = 16;
  // The text before any file is read: no characters, then the padding.
  static constexpr char kNoText[kSourcePadding] = {};

  CompilerContext& context_;
  Token token_;
  bool fileOpen_ = false;
  // Each source's content up to any Ctrl-Z, read when the first pass opens it and kept
  // for the second pass; an entry stays empty until then.
  std::vector<std::optional<std::string>> sources_;
  std::string stringText_;  // the contents of the last string literal read, "|" replaced
  size_t nextFileIndex_ = 0;
  std::string currentFileName_;
  // The open file: its text, up to its end, and where its next line begins (its end when
  // no line follows the buffered one). Padding follows every text (see kSourcePadding).
  const char* fileEnd_ = kNoText;
  const char* fileText_ = kNoText;
  const char* nextLine_ = kNoText;
  // The buffered line: where it begins in the kept text of its file, the end of that text,
  // and the read position. The line is not copied, and its end is found only when needed:
  // every scan stops at a line break, or at the zero after the text.
  const char* lineBegin_ = kNoText;
  const char* lineLimit_ = kNoText;
  const char* cursor_ = kNoText;
  int64_t lineNumber_ = 0;
  int64_t linesReadFromFile_ = 0;
};

}  // namespace treva
