#include "compiler/lexer.h"

#include <algorithm>
#include <array>

#include "compiler/compiler_context.h"
#include "image/ascii_case.h"
#include "image/real_literal.h"

namespace treva {
namespace {

constexpr unsigned char kCtrlZ = 26;
constexpr unsigned char kBackspace = 8;

constexpr bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// The characters that continue a name (letters, digits and "_"), by code.
constexpr std::array<bool, 256> kNameCharacters = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<size_t>(c)] = IsLetter(static_cast<unsigned char>(c)) ||
                                    IsDigit(static_cast<unsigned char>(c)) || c == '_';
  return table;
}();

std::string LowerCase(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(image::LowerCaseAscii(static_cast<unsigned char>(c)));
  return lower;
}

// The text of a file that the lexer reads: everything before the first Ctrl-Z.
std::string_view UntilCtrlZ(std::string_view content) {
  return content.substr(0, std::min(content.find(static_cast<char>(kCtrlZ)), content.size()));
}

}  // namespace

std::vector<std::string> Lexer::SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  SourceLines rest(UntilCtrlZ(content));
  while (!rest.AtEnd()) lines.emplace_back(rest.Next());
  return lines;
}

void Lexer::Reset() {
  fileOpen_ = false;
  fileLines_ = SourceLines();
  lineNumber_ = 0;
  nextFileIndex_ = 0;
  token_.code = TokenCode::TokNone;
  ReadToken();
}

void Lexer::Expect(TokenCode code) {
  if (code != TokenCode::TokNone && code != token_.code) context_.ReportError("Symbole inattendu");
  ReadToken();
}

void Lexer::Skip() {
  ReadToken(/*skipping=*/true);
}

std::string Lexer::CurrentSourceName() const {
  return nextFileIndex_ == 0 ? std::string() : context_.sourceList[nextFileIndex_ - 1];
}

void Lexer::ReadNextLine() {
  std::string_view line = fileLines_.Next();
  line_.assign(line.data(), line.size());
  ++lineNumber_;
  ++linesReadFromFile_;
  position_ = 0;
}

void Lexer::OpenNextFile() {
  const std::string& name = context_.sourceList[nextFileIndex_];
  currentFileName_ = LowerCase(name);
  context_.ShowFileName();
  // A file is read once, in the first pass; the second pass reads the same text again.
  if (sources_.size() < context_.sourceList.size()) sources_.resize(context_.sourceList.size());
  std::optional<std::string>& source = sources_[nextFileIndex_];
  std::error_code failure;
  if (!source) {
    std::string content;
    failure = context_.files.Read(name, content);
    if (!failure) {
      content.resize(UntilCtrlZ(content).size());
      source = std::move(content);
    }
  }
  ++nextFileIndex_;
  linesReadFromFile_ = 0;
  // Until a line of the new file is read, the line buffer and the read position are
  // those of the last line read, which an error report before the first line shows.
  if (!source) {
    context_.errors.FileFailure(name, failure);
    ++lineNumber_;  // the failed read of the first line, which stores nothing
    context_.ReportError("Erreur de lecture / fichier vide");
  }
  fileLines_ = SourceLines(*source);
  fileOpen_ = true;
  do {
    if (FileAtEnd()) context_.ReportError("Erreur de lecture / fichier vide");
    ReadNextLine();
    SkipBlanks();
  } while (AtEndOfLine());
}

void Lexer::SkipBlanks() {
  // The line's characters through a local pointer, which writes to other members cannot
  // change, so that the loop keeps everything in registers.
  const char* line = line_.c_str();
  size_t position = position_;
  while (line[position] == ' ' || line[position] == kBackspace) ++position;
  if (line[position] == '/' && line[position + 1] == '/') position = line_.size();
  position_ = position;
}

bool Lexer::ReachNextToken() {
  // The next line of the open file that holds a token.
  while (fileOpen_ && AtEndOfLine()) {
    if (FileAtEnd()) break;
    ReadNextLine();
    SkipBlanks();
  }
  // The next file, or the end of the input.
  if (!fileOpen_ || AtEndOfLine()) {
    if (fileOpen_) {
      fileOpen_ = false;
      fileLines_ = SourceLines();
      lineNumber_ = 0;
    }
    if (nextFileIndex_ >= context_.sourceList.size()) return false;
    OpenNextFile();
  }
  return true;
}

void Lexer::ReadToken(bool skipping) {
  const bool fieldContext = token_.code == TokenCode::TokDot && context_.fieldTableInstalled;
  token_.symbol = nullptr;  // set again by the symbol of a name

  if ((!fileOpen_ || AtEndOfLine()) && !ReachNextToken()) {
    token_.code = TokenCode::TokEnd;
    return;
  }

  const char* line = line_.c_str();
  const unsigned char c = static_cast<unsigned char>(line[position_]);
  const unsigned char next = static_cast<unsigned char>(line[position_ + 1]);
  auto single = [&](TokenCode code) {
    token_.code = code;
    ++position_;
  };
  auto pair = [&](TokenCode code) {
    token_.code = code;
    position_ += 2;
  };

  if (IsLetter(c)) {
    ReadIdentifier(fieldContext, skipping);
  } else if (IsDigit(c) || (c == '-' && IsDigit(next))) {
    token_.real = ReadNumber();
    token_.code = TokenCode::TokReal;
  } else {
    switch (c) {
      case ';':
        single(TokenCode::TokSemicolon);
        break;
      case '{':
        single(TokenCode::TokLBrace);
        break;
      case '}':
        single(TokenCode::TokRBrace);
        break;
      case ':':
        single(TokenCode::TokColon);
        break;
      case '=':
        if (next == '=')
          pair(TokenCode::TokEq);
        else
          single(TokenCode::TokAssign);
        break;
      case '+':
        single(TokenCode::TokPlus);
        break;
      case '-':
        single(TokenCode::TokMinus);
        break;
      case '*':
        single(TokenCode::TokStar);
        break;
      case '/':
        single(TokenCode::TokSlash);
        break;
      case '&':
        if (next == '&')
          pair(TokenCode::TokAndAnd);
        else
          single(TokenCode::TokAmp);
        break;
      case '|':
        if (next == '|')
          pair(TokenCode::TokOrOr);
        else
          single(TokenCode::TokBar);
        break;
      case '!':
        if (next == '=')
          pair(TokenCode::TokNe);
        else
          single(TokenCode::TokNot);
        break;
      case '<':
        if (next == '=')
          pair(TokenCode::TokLe);
        else
          single(TokenCode::TokLt);
        break;
      case '>':
        if (next == '=')
          pair(TokenCode::TokGe);
        else
          single(TokenCode::TokGt);
        break;
      case '(':
        single(TokenCode::TokLParen);
        break;
      case ')':
        single(TokenCode::TokRParen);
        break;
      case '.':
        single(TokenCode::TokDot);
        break;
      case '#':
        single(TokenCode::TokSharp);
        break;
      case ',':
        single(TokenCode::TokComma);
        break;
      case '[':
        ReadVector();
        break;
      case '"':
        ReadString();
        break;
      default:
        context_.ReportError("Caractère inconnu");
    }
  }

  if (fieldContext && token_.code != TokenCode::TokField)
    context_.ReportError("Variable d'objet attendue");
  SkipBlanks();
}

void Lexer::ReadIdentifier(bool fieldContext, bool skipping) {
  const char* line = line_.c_str();
  const size_t start = position_;
  size_t end = start;
  uint32_t hash = kFoldedHashStart;
  if (skipping) {
    do ++end;
    while (kNameCharacters[static_cast<unsigned char>(line[end])]);
    position_ = end;
    if (!context_.MayBeKeyword(line[start], end - start)) {
      token_.code = TokenCode::TokNewName;
      return;
    }
    token_.text.assign(line + start, end - start);
    hash = FoldedHash(token_.text);
  } else {
    // The name's folded hash is built while it is read, so that each table look-up below
    // is one probe of an index.
    do {
      hash = FoldedHashStep(hash, static_cast<unsigned char>(line[end]));
      ++end;
    } while (kNameCharacters[static_cast<unsigned char>(line[end])]);
    position_ = end;
    token_.text.assign(line + start, end - start);
  }

  if (fieldContext) {
    if (Symbol* field = context_.fieldTable.Lookup(token_.text, hash)) {
      token_.code = TokenCode::TokField;
      token_.symbol = field;
    } else {
      token_.code = TokenCode::TokNewName;
    }
    return;
  }
  Symbol* symbol = context_.currentFunction.localTable.Lookup(token_.text, hash);
  if (symbol == nullptr) symbol = context_.globalTable.Lookup(token_.text, hash);
  if (symbol != nullptr) {
    symbol->SetToken(token_);
  } else {
    token_.code = TokenCode::TokNewName;
  }
}

float Lexer::ReadNumber() {
  bool negative = false;
  if (At(position_) == '-') {
    negative = true;
    ++position_;
  }
  if (!IsDigit(At(position_))) context_.ReportError("Valeur réelle attendue");
  const float value = image::ReadUnsignedReal(line_, position_);
  return negative ? -value : value;
}

void Lexer::ReadString() {
  ++position_;
  token_.text.clear();
  for (;;) {
    if (AtEndOfLine()) context_.ReportError("Fin de ligne avant fin de chaîne");
    char c = line_[position_];
    if (c == '"') break;
    token_.text.push_back(c == '|' ? '\n' : c);
    ++position_;
  }
  ++position_;
  token_.code = TokenCode::TokString;
}

void Lexer::ReadVector() {
  ++position_;
  SkipBlanks();
  for (float& component : token_.vector) {
    component = ReadNumber();
    SkipBlanks();
  }
  if (At(position_) != ']') context_.ReportError("\"]\" attendu");
  ++position_;
  token_.code = TokenCode::TokVector;
}

}  // namespace treva
