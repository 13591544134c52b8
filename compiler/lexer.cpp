#include "compiler/lexer.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compiler/compiler_context.h"
#include "compiler/line_masks.h"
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

// The characters that continue a name (letters, digits and "_"), by code (the scan where
// SSE2 is not available).
[[maybe_unused]] constexpr std::array<bool, 256> kNameCharacters = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<size_t>(c)] = IsLetter(static_cast<unsigned char>(c)) ||
                                    IsDigit(static_cast<unsigned char>(c)) || c == '_';
  return table;
}();

// The number of name characters (letters, digits and "_") from `name` on, reading 16 bytes
// at a time; the text must stop with another character, and 16 bytes after it be readable.
size_t NameLength(const char* name) {
#if defined(__SSE2__)
  const __m128i fold = _mm_set1_epi8(0x20);
  const __m128i letterBase = _mm_set1_epi8(static_cast<char>(128 - 'a'));
  const __m128i letterLimit = _mm_set1_epi8(static_cast<char>(-128 + 26));
  const __m128i digitBase = _mm_set1_epi8(static_cast<char>(128 - '0'));
  const __m128i digitLimit = _mm_set1_epi8(static_cast<char>(-128 + 10));
  const __m128i underscore = _mm_set1_epi8('_');
  for (size_t length = 0;; length += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + length));
    // A byte b is in [base, base + n) when b + (128 - base), as a signed byte, is below
    // -128 + n.
    const __m128i letter =
        _mm_cmplt_epi8(_mm_add_epi8(_mm_or_si128(c, fold), letterBase), letterLimit);
    const __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(c, digitBase), digitLimit);
    const __m128i nameByte =
        _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(c, underscore));
    const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(nameByte)) & 0xFFFFu;
    if (others != 0) return length + static_cast<size_t>(std::countr_zero(others));
  }
#else
  size_t length = 0;
  while (kNameCharacters[static_cast<unsigned char>(name[length])]) ++length;
  return length;
#endif
}

// The number of blanks (spaces and backspaces) from `text` on, reading 16 bytes at a time;
// the text must stop with another character, and 16 bytes after it be readable.
size_t BlankLength(const char* text) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i backspace = _mm_set1_epi8(static_cast<char>(kBackspace));
  for (size_t length = 0;; length += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + length));
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(c, space), _mm_cmpeq_epi8(c, backspace));
    const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
    if (others != 0) return length + static_cast<size_t>(std::countr_zero(others));
  }
#else
  size_t length = 0;
  while (text[length] == ' ' || text[length] == static_cast<char>(kBackspace)) ++length;
  return length;
#endif
}

// How a token begins, by its first character.
// LineEnd: a line break, or a zero, which is the end of the text when the text is read to
// its end and an unknown character otherwise.
enum class StartKind : uint8_t {
  Unknown,
  Single,
  Letter,
  Digit,
  Minus,
  OrPair,
  Vector,
  String,
  LineEnd
};
struct StartClass {
  StartKind kind = StartKind::Unknown;
  TokenCode code = TokenCode::TokNone;      // Single, OrPair: the token of the character alone
  unsigned char pairWith = 0;               // OrPair: the second character of the pair
  TokenCode pairCode = TokenCode::TokNone;  // OrPair: the token of the pair
};
constexpr std::array<StartClass, 256> kStartClasses = [] {
  std::array<StartClass, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const auto u = static_cast<unsigned char>(c);
    if (IsLetter(u)) table[u].kind = StartKind::Letter;
    if (IsDigit(u)) table[u].kind = StartKind::Digit;
  }
  const std::pair<char, TokenCode> singles[] = {
      {';', TokenCode::TokSemicolon}, {'{', TokenCode::TokLBrace}, {'}', TokenCode::TokRBrace},
      {':', TokenCode::TokColon},     {'+', TokenCode::TokPlus},   {'*', TokenCode::TokStar},
      {'/', TokenCode::TokSlash},     {'(', TokenCode::TokLParen}, {')', TokenCode::TokRParen},
      {'.', TokenCode::TokDot},       {'#', TokenCode::TokSharp},  {',', TokenCode::TokComma}};
  for (auto [c, code] : singles) table[static_cast<unsigned char>(c)] = {StartKind::Single, code};
  const StartClass pairs[] = {{StartKind::OrPair, TokenCode::TokAssign, '=', TokenCode::TokEq},
                              {StartKind::OrPair, TokenCode::TokNot, '=', TokenCode::TokNe},
                              {StartKind::OrPair, TokenCode::TokLt, '=', TokenCode::TokLe},
                              {StartKind::OrPair, TokenCode::TokGt, '=', TokenCode::TokGe},
                              {StartKind::OrPair, TokenCode::TokAmp, '&', TokenCode::TokAndAnd},
                              {StartKind::OrPair, TokenCode::TokBar, '|', TokenCode::TokOrOr}};
  const char pairStarts[] = {'=', '!', '<', '>', '&', '|'};
  for (size_t i = 0; i < std::size(pairs); ++i)
    table[static_cast<unsigned char>(pairStarts[i])] = pairs[i];
  table['-'].kind = StartKind::Minus;
  table['['].kind = StartKind::Vector;
  table['"'].kind = StartKind::String;
  for (unsigned char c : {'\r', '\n', '\0'}) table[c].kind = StartKind::LineEnd;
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
  // The buffered line stays the last line read until a line of the first file is read; the
  // read position goes to its end, as after the last token of a pass.
  fileOpen_ = false;
  cursor_ = LineEnd();
  fileText_ = fileEnd_ = nextLine_ = kNoText;
  lineNumber_ = 0;
  nextFileIndex_ = 0;
  token_.code = TokenCode::TokNone;
  ReadToken();
}

void Lexer::ReportUnexpected() {
  context_.ReportError("Symbole inattendu");
}

void Lexer::Skip() {
  ReadToken(/*skipping=*/true);
}

void Lexer::SkipToDeclaration() {
  // Once the field table is installed, a name after "." must be a field: every token is
  // then read.
  const bool wholeLines = !context_.fieldTableInstalled;
  do {
    if (wholeLines && fileOpen_ && AtEndOfLine()) PassPlainLines();
    ReadToken(/*skipping=*/true);
  } while (!StartsDeclaration(token_.code) && token_.code != TokenCode::TokEnd);
}

void Lexer::PassPlainLines() {
  for (;;) {
    PassLineBreak();
    if (nextLine_ >= fileEnd_) return;
    ReadNextLine();
    SkipBlanks();
    const char* end = PlainLineEnd(cursor_);
    if (end == nullptr) return;
    cursor_ = end;
  }
}

const char* Lexer::PlainLineEnd(const char* text) const {
  const LineMasks masks = ClassifyLine(text);
  const uint64_t comments = masks.slashes & (masks.slashes >> 1);
  const uint64_t ends = masks.breaks | masks.others | comments;
  if (ends == 0) return nullptr;  // a longer line
  const int end = std::countr_zero(ends);
  if ((masks.others >> end) & 1u) return nullptr;
  // The runs of name characters before the end: a run that starts with a letter is a name,
  // one that starts with digits only is a number (or its decimals), and one that starts
  // with "_" an error.
  const uint64_t before = (uint64_t{1} << end) - 1;  // end < 64
  const uint64_t runs = (masks.letters | masks.digits | masks.underscores) & before;
  const uint64_t starts = runs & ~(runs << 1);
  if ((starts & masks.underscores) != 0) return nullptr;
  // Adding its first bit to a run clears the run.
  const uint64_t numbers = runs & ~(runs + (starts & masks.digits));
  if ((numbers & ~masks.digits) != 0) return nullptr;
  for (uint64_t names = starts & masks.letters; names != 0; names &= names - 1) {
    const int start = std::countr_zero(names);
    const size_t length = static_cast<size_t>(std::countr_zero(~(runs >> start)));
    if (context_.MayStartDeclaration(text[start], length) &&
        IsDeclarationKeyword(text + start, length))
      return nullptr;
  }
  const char* lineEnd = text + end;
  if ((comments >> end) & 1u)
    lineEnd += LineBreak(lineEnd, 0, static_cast<size_t>(fileEnd_ - lineEnd));
  return lineEnd;
}

bool Lexer::IsDeclarationKeyword(const char* name, size_t length) const {
  Symbol* keyword = context_.KeywordNamed(name, length);
  if (keyword == nullptr) return false;
  Token token;
  keyword->SetToken(token);
  return StartsDeclaration(token.code);
}

const std::string* Lexer::CurrentSource() const {
  return nextFileIndex_ == 0 ? nullptr : &context_.sourceList[nextFileIndex_ - 1];
}

void Lexer::ReadNextLine() {
  lineBegin_ = cursor_ = nextLine_;
  lineLimit_ = fileEnd_;
  ++lineNumber_;
  ++linesReadFromFile_;
}

void Lexer::PassLineBreak() {
  const size_t size = static_cast<size_t>(fileEnd_ - fileText_);
  const size_t end = static_cast<size_t>(cursor_ - fileText_);
  nextLine_ = fileText_ + (end < size ? AfterLineBreak(fileText_, end, size) : size);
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
      // The text, then the padding that the scans read beyond a line's end.
      content.resize(UntilCtrlZ(content).size());
      content.append(kSourcePadding, '\0');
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
  fileText_ = nextLine_ = source->data();
  fileEnd_ = fileText_ + (source->size() - kSourcePadding);
  fileOpen_ = true;
  for (;;) {
    if (nextLine_ >= fileEnd_) context_.ReportError("Erreur de lecture / fichier vide");
    ReadNextLine();
    SkipBlanks();
    if (!AtEndOfLine()) break;
    PassLineBreak();
  }
}

void Lexer::SkipBlanks() {
  // Through a local pointer, which writes to other members cannot change, so that the loop
  // keeps it in a register.
  const char* cursor = cursor_;
  // Most often no blank or one stands there; an indentation is passed over in one scan.
  if (*cursor == ' ' || *cursor == kBackspace) {
    ++cursor;
    if (*cursor == ' ' || *cursor == kBackspace) cursor += BlankLength(cursor);
  }
  if (cursor[0] == '/' && cursor[1] == '/')
    cursor += LineBreak(cursor, 0, static_cast<size_t>(lineLimit_ - cursor));
  cursor_ = cursor;
}

bool Lexer::ReachNextToken() {
  // The next line of the open file that holds a token.
  while (fileOpen_ && AtEndOfLine()) {
    PassLineBreak();
    if (nextLine_ >= fileEnd_) break;
    ReadNextLine();
    SkipBlanks();
  }
  // The next file, or the end of the input.
  if (!fileOpen_ || AtEndOfLine()) {
    if (fileOpen_) {
      fileOpen_ = false;
      fileText_ = fileEnd_ = nextLine_ = kNoText;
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

  for (;;) {
    const unsigned char c = static_cast<unsigned char>(cursor_[0]);
    const unsigned char next = static_cast<unsigned char>(cursor_[1]);
    // One jump by the class of the first character; a token of one character has its code
    // in the table.
    const StartClass start = kStartClasses[c];
    switch (start.kind) {
      case StartKind::Single:
        token_.code = start.code;
        ++cursor_;
        break;
      case StartKind::Letter:
        ReadIdentifier(fieldContext, skipping);
        break;
      case StartKind::Minus:
        if (!IsDigit(next)) {
          token_.code = TokenCode::TokMinus;
          ++cursor_;
          break;
        }
        [[fallthrough]];
      case StartKind::Digit:
        if (skipping)
          PassNumber();
        else
          token_.real = ReadNumber();
        token_.code = TokenCode::TokReal;
        break;
      case StartKind::OrPair:
        // "=" "!" "<" ">": the pair with "=" after them; "&" "|": the doubled character.
        if (next == start.pairWith) {
          token_.code = start.pairCode;
          cursor_ += 2;
        } else {
          token_.code = start.code;
          ++cursor_;
        }
        break;
      case StartKind::Vector:
        if (skipping)
          PassVector();
        else
          ReadVector();
        break;
      case StartKind::String:
        if (skipping)
          PassString();
        else
          ReadString();
        break;
      case StartKind::LineEnd:
        if (!AtEndOfLine()) context_.ReportError("Caractère inconnu");  // a zero in a line
        if (!ReachNextToken()) {
          token_.code = TokenCode::TokEnd;
          return;
        }
        continue;
      case StartKind::Unknown:
        context_.ReportError("Caractère inconnu");
    }
    break;
  }

  if (fieldContext && token_.code != TokenCode::TokField)
    context_.ReportError("Variable d'objet attendue");
  SkipBlanks();
}

void Lexer::ReadIdentifier(bool fieldContext, bool skipping) {
  const char* name = cursor_;
  const size_t length = NameLength(name);
  cursor_ += length;
  if (skipping) {
    if (Symbol* keyword = context_.KeywordNamed(name, length))
      keyword->SetToken(token_);
    else
      token_.code = TokenCode::TokNewName;
    return;
  }
  token_.text = std::string_view(name, length);
  const uint32_t hash = FoldedHashOfPadded(name, length);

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

bool Lexer::ReadSign() {
  const bool negative = *cursor_ == '-';
  if (negative) ++cursor_;
  if (!IsDigit(static_cast<unsigned char>(*cursor_)))
    context_.ReportError("Valeur réelle attendue");
  return negative;
}

float Lexer::ReadNumber() {
  const bool negative = ReadSign();
  size_t position = ReadPosition();
  const float value = image::ReadUnsignedReal(TextFromLine(), position);
  cursor_ = lineBegin_ + position;
  return negative ? -value : value;
}

const char* Lexer::ClosingQuote() {
  const char* quote = cursor_ + 1;
  while (quote < lineLimit_ && *quote != '"' && *quote != '\r' && *quote != '\n') ++quote;
  if (quote == lineLimit_ || *quote != '"') {
    cursor_ = quote;  // the caret after the last character of the line
    context_.ReportError("Fin de ligne avant fin de chaîne");
  }
  return quote;
}

void Lexer::ReadString() {
  const char* start = cursor_ + 1;
  const char* quote = ClosingQuote();
  stringText_.assign(start, quote);
  std::replace(stringText_.begin(), stringText_.end(), '|', '\n');
  token_.text = stringText_;
  cursor_ = quote + 1;
  token_.code = TokenCode::TokString;
}

void Lexer::ReadVector() {
  ++cursor_;
  SkipBlanks();
  for (float& component : token_.vector) {
    component = ReadNumber();
    SkipBlanks();
  }
  CloseVector();
}

void Lexer::CloseVector() {
  if (*cursor_ != ']') context_.ReportError("\"]\" attendu");
  ++cursor_;
  token_.code = TokenCode::TokVector;
}

void Lexer::PassNumber() {
  ReadSign();
  cursor_ = lineBegin_ + image::UnsignedRealEnd(TextFromLine(), ReadPosition());
}

void Lexer::PassString() {
  cursor_ = ClosingQuote() + 1;
  token_.code = TokenCode::TokString;
}

void Lexer::PassVector() {
  ++cursor_;
  SkipBlanks();
  for (int component = 0; component < 3; ++component) {
    PassNumber();
    SkipBlanks();
  }
  CloseVector();
}

}  // namespace treva
