// The lexer: all source files as one stream of tokens, with one token of lookahead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  void Expect(TokenCode code);

  const Token& Current() const { return token_; }
  TokenCode Code() const { return token_.code; }

  const std::string& LineBuffer() const { return line_; }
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
  void ReadToken();
  bool AtEndOfLine() const { return position_ >= line_.size(); }
  // The character at index i of the line, or 0 beyond its end.
  unsigned char At(size_t i) const {
    return i < line_.size() ? static_cast<unsigned char>(line_[i]) : 0;
  }
  bool FileAtEnd() const { return nextLineIndex_ >= fileLines_.size(); }
  void ReadNextLine();
  void OpenNextFile();
  void SkipBlanks();
  float ReadNumber();
  void ReadIdentifier(bool fieldContext);
  void ReadString();
  void ReadVector();

  CompilerContext& context_;
  Token token_;
  bool fileOpen_ = false;
  std::vector<std::string> fileLines_;  // the open file, split into lines
  size_t nextLineIndex_ = 0;
  size_t nextFileIndex_ = 0;
  std::string currentFileName_;
  std::string line_;
  size_t position_ = 0;
  int64_t lineNumber_ = 0;
  int64_t linesReadFromFile_ = 0;
};

}  // namespace treva
