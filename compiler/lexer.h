// The lexer: all source files as one stream of tokens, with one token of lookahead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/tokens.h"

namespace treva {

class CompilerContext;

class Lexer {
 public:
  explicit Lexer(CompilerContext& context) : context_(context) {}

  // Starts a pass: no file open, next file 0, then reads the first token.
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

 private:
  void ReadToken();
  bool NextLine();
  void SkipBlanks();
  float ReadNumber();

  CompilerContext& context_;
  Token token_;
  // The open file, split into lines; empty optional when no file is open.
  std::optional<std::vector<std::string>> fileLines_;
  size_t nextLineIndex_ = 0;
  size_t nextFileIndex_ = 0;
  std::string currentFileName_;
  std::string line_;
  size_t position_ = 0;
  int64_t lineNumber_ = 0;
};

}  // namespace treva
