// Symbol objects and the case-insensitive symbol tables that hold them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/tokens.h"
#include "image/records.h"
#include "image/value_type.h"

namespace treva {

class Symbol {
 public:
  explicit Symbol(std::string_view name) : name(name) {}
  virtual ~Symbol() = default;
  // Makes this symbol the lexer's current token.
  virtual void SetToken(Token& token) = 0;

  std::string name;  // the spelling as declared
};

class KeywordSymbol : public Symbol {
 public:
  KeywordSymbol(std::string_view name, TokenCode code) : Symbol(name), code(code) {}
  void SetToken(Token& token) override { token.code = code; }
  TokenCode code;
};

class TypeSymbol : public Symbol {
 public:
  TypeSymbol(std::string_view name, image::ValueType type) : Symbol(name), type(type) {}
  void SetToken(Token& token) override {
    token.code = TokenCode::TokType;
    token.type = type;
  }
  image::ValueType type;
};

class VariableSymbol : public Symbol {
 public:
  VariableSymbol(std::string_view name, image::ValueType type) : Symbol(name), type(type) {}
  void SetToken(Token& token) override {
    token.code = TokenCode::TokVariable;
    token.symbol = this;
  }
  image::ValueType type;  // declared type; for a function its return type
  uint8_t flags = 0;      // 0x80 = system
  uint16_t slot = 0;      // global slot (for a field: its PObjData global)
};

class FunctionSymbol : public VariableSymbol {
 public:
  FunctionSymbol(std::string_view name, image::ValueType type) : VariableSymbol(name, type) {}
  void SetToken(Token& token) override {
    token.code = TokenCode::TokFunction;
    token.symbol = this;
  }
  image::FunctionRecord record;
};

// Marker values of a FunctionRecord during the declaration pass.
inline constexpr int32_t kListedNotDefined = 255;                    // paramCount
inline constexpr int32_t kExternalMarker = static_cast<int32_t>(0x80000000u);  // firstStatement

// Folds a name for comparison: letters a..z become A..Z, nothing else changes.
std::string FoldName(std::string_view name);
// Whether two names are the same without regard to the case of A..Z.
inline bool NamesEqual(std::string_view a, std::string_view b) {
  return FoldName(a) == FoldName(b);
}

// Symbols by name, compared without regard to the case of A..Z; the first symbol
// inserted under a name wins. The table owns every symbol handed to it, stored or not,
// so a caller may keep using a symbol whose name was already taken.
class SymbolTable {
 public:
  // Takes ownership; indexes the symbol unless its name is already present.
  // Returns the symbol passed in (stored or not).
  template <typename T>
  T* Insert(std::unique_ptr<T> symbol) {
    T* raw = symbol.get();
    InsertOwned(std::unique_ptr<Symbol>(std::move(symbol)));
    return raw;
  }
  Symbol* Lookup(std::string_view name) const;
  bool Contains(std::string_view name) const { return Lookup(name) != nullptr; }
  void Clear();
  size_t Size() const { return index_.size(); }

 private:
  void InsertOwned(std::unique_ptr<Symbol> symbol);

  std::vector<std::unique_ptr<Symbol>> owned_;
  std::unordered_map<std::string, Symbol*> index_;
};

}  // namespace treva
