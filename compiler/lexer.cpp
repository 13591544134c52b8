#include "compiler/lexer.h"

#include "compiler/compiler_context.h"
#include "image/real_rounding.h"

namespace treva {
namespace {

constexpr unsigned char kCtrlZ = 26;
constexpr unsigned char kBackspace = 8;

bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

std::string LowerCase(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace

std::vector<std::string> Lexer::SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  size_t end = content.find(static_cast<char>(kCtrlZ));
  if (end == std::string::npos) end = content.size();
  size_t start = 0;
  size_t i = 0;
  while (i < end) {
    char c = content[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(content, start, i - start);
      ++i;
      if (c == '\r' && i < end && content[i] == '\n') ++i;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < end) lines.emplace_back(content, start, end - start);
  return lines;
}

void Lexer::Reset() {
  fileOpen_ = false;
  fileLines_.clear();
  nextLineIndex_ = 0;
  lineNumber_ = 0;
  nextFileIndex_ = 0;
  token_.code = TokenCode::TokNone;
  ReadToken();
}

void Lexer::Expect(TokenCode code) {
  if (code != TokenCode::TokNone && code != token_.code) context_.ReportError("Symbole inattendu");
  ReadToken();
}

std::string Lexer::CurrentSourceName() const {
  return nextFileIndex_ == 0 ? std::string() : context_.sourceList[nextFileIndex_ - 1];
}

void Lexer::ReadNextLine() {
  line_ = std::move(fileLines_[nextLineIndex_]);
  ++nextLineIndex_;
  ++lineNumber_;
  ++linesReadFromFile_;
  position_ = 0;
}

void Lexer::OpenNextFile() {
  const std::string& name = context_.sourceList[nextFileIndex_];
  currentFileName_ = LowerCase(name);
  context_.ShowFileName();
  std::string content;
  const std::error_code failure = context_.files.Read(name, content);
  ++nextFileIndex_;
  linesReadFromFile_ = 0;
  // Until a line of the new file is read, the line buffer and the read position are
  // those of the last line read, which an error report before the first line shows.
  if (failure) {
    context_.errors.FileFailure(name, failure);
    ++lineNumber_;  // the failed read of the first line, which stores nothing
    context_.ReportError("Erreur de lecture / fichier vide");
  }
  fileLines_ = SplitLines(content);
  nextLineIndex_ = 0;
  fileOpen_ = true;
  do {
    if (FileAtEnd()) context_.ReportError("Erreur de lecture / fichier vide");
    ReadNextLine();
    SkipBlanks();
  } while (AtEndOfLine());
}

void Lexer::SkipBlanks() {
  while (At(position_) == ' ' || At(position_) == kBackspace) ++position_;
  if (At(position_) == '/' && At(position_ + 1) == '/') position_ = line_.size();
}

void Lexer::ReadToken() {
  const bool fieldContext = token_.code == TokenCode::TokDot && context_.fieldTableInstalled;
  token_.symbol = nullptr;  // set again by the symbol of a name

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
      fileLines_.clear();
      lineNumber_ = 0;
    }
    if (nextFileIndex_ >= context_.sourceList.size()) {
      token_.code = TokenCode::TokEnd;
      return;
    }
    OpenNextFile();
  }

  const unsigned char c = At(position_);
  const unsigned char next = At(position_ + 1);
  auto single = [&](TokenCode code) {
    token_.code = code;
    ++position_;
  };
  auto pair = [&](TokenCode code) {
    token_.code = code;
    position_ += 2;
  };

  if (IsLetter(c)) {
    ReadIdentifier(fieldContext);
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

void Lexer::ReadIdentifier(bool fieldContext) {
  size_t start = position_;
  ++position_;
  while (IsLetter(At(position_)) || IsDigit(At(position_)) || At(position_) == '_') ++position_;
  token_.text.assign(line_, start, position_ - start);

  if (fieldContext) {
    if (Symbol* field = context_.fieldTable.Lookup(token_.text)) {
      token_.code = TokenCode::TokField;
      token_.symbol = field;
    } else {
      token_.code = TokenCode::TokNewName;
    }
    return;
  }
  Symbol* symbol = context_.localTable.Lookup(token_.text);
  if (symbol == nullptr) symbol = context_.globalTable.Lookup(token_.text);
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
  float accumulator = 0.0f;
  while (IsDigit(At(position_))) {
    long double digit = At(position_) - '0';
    accumulator = image::RoundToFloat(static_cast<long double>(accumulator) * 10.0L + digit);
    ++position_;
  }
  if (At(position_) == '.') {
    ++position_;
    float scale = 1.0f;
    while (IsDigit(At(position_))) {
      long double digit = At(position_) - '0';
      scale = image::RoundToFloat(0.1L * static_cast<long double>(scale));
      accumulator = image::RoundToFloat(digit * static_cast<long double>(scale) +
                                        static_cast<long double>(accumulator));
      ++position_;
    }
  }
  return negative ? -accumulator : accumulator;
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
