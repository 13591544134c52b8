// Symbol objects and the case-insensitive symbol tables that hold them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/tokens.h"
#include "compiler/word_hash.h"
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
  // 1 + the number under which SourceWarnings keeps its definition; 0 while it has none.
  uint32_t definitionNumber = 0;
};

// Marker values of a FunctionRecord during the declaration pass.
inline constexpr int32_t kListedNotDefined = 255;                              // paramCount
inline constexpr int32_t kExternalMarker = static_cast<int32_t>(0x80000000u);  // firstStatement

// Whether two names are the same without regard to the case of A..Z.
bool NamesEqual(std::string_view a, std::string_view b);

// A hash of a name that ignores the case of A..Z, so that names equal without regard to
// case hash alike: each group of eight characters counts with bit 5 of every byte cleared.
// That folds a..z onto A..Z; that it also merges a few other characters only makes some
// hashes collide.
inline constexpr uint64_t kCaseFold = ~0x2020202020202020ull;
inline uint32_t FoldedHash(std::string_view name) {
  return word_hash::OfText(name, kCaseFold);
}

// The same hash of the `length` characters at `name`, for a name that at least eight
// readable bytes follow (the lexer's padded sources): every group is read whole.
inline uint32_t FoldedHashOfPadded(const char* name, size_t length) {
  uint64_t hash = length * word_hash::kMultiplier;
  size_t i = 0;
  for (; i + 8 <= length; i += 8)
    hash = word_hash::Mix(hash, word_hash::Group(name + i, 8), kCaseFold);
  if (i < length) {
    uint64_t group = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // The whole word, and the bytes beyond the name cleared.
      group = word_hash::Group(name + i, 8) & (~0ull >> (64 - 8 * (length - i)));
    } else {
      group = word_hash::Group(name + i, length - i);
    }
    hash = word_hash::Mix(hash, group, kCaseFold);
  }
  return word_hash::Finish(hash);
}

// Symbols by name, compared without regard to the case of A..Z; the first symbol
// inserted under a name wins. The table owns every symbol handed to it, stored or not,
// so a caller may keep using a symbol whose name was already taken.
//
// Look-ups touch little memory: a bucket holds the hash and length of its name and the
// address of a key, a copy of the name (taking whole words of eight) followed by the
// symbol's address; a symbol made by Emplace follows its key in the same block of the
// table's own storage.
class SymbolTable {
 public:
  SymbolTable() = default;
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;
  ~SymbolTable() { Clear(); }

  // Takes ownership; indexes the symbol unless its name is already present.
  // Returns the symbol passed in (stored or not).
  template <typename T>
  T* Insert(std::unique_ptr<T> symbol) {
    T* raw = symbol.get();
    InsertOwned(std::unique_ptr<Symbol>(std::move(symbol)));
    return raw;
  }
  // Makes a T(name, arguments...) in the table's own storage, right after its key, and
  // takes it as Insert would.
  template <typename T, typename... Arguments>
  T* Emplace(std::string_view name, Arguments&&... arguments) {
    static_assert(alignof(T) <= kAlignment);
    const uint32_t hash = FoldedHash(name);
    const bool indexed = Lookup(name, hash) == nullptr;
    char* key = indexed ? NewKey(name, sizeof(T)) : nullptr;
    void* place = indexed ? key + KeySize(name.size()) + sizeof(Symbol*)
                          : storage_.Allocate(RoundUp(sizeof(T)));
    made_.push_back(nullptr);
    T* symbol = new (place) T(name, std::forward<Arguments>(arguments)...);
    made_.back() = symbol;
    if (indexed) Index(key, name.size(), hash, symbol);
    return symbol;
  }
  Symbol* Lookup(std::string_view name) const { return Lookup(name, FoldedHash(name)); }
  // The same, with the name's FoldedHash already known.
  Symbol* Lookup(std::string_view name, uint32_t foldedHash) const {
    // Most names the lexer reads are not in a function's few locals: an empty table, or
    // an empty first bucket, answers without a call.
    if (size_ == 0) return nullptr;
    const Bucket& first = buckets_[BucketOf(foldedHash)];
    if (first.key == nullptr) return nullptr;
    return Find(name, foldedHash);
  }
  bool Contains(std::string_view name) const { return Lookup(name) != nullptr; }
  void Clear();
  size_t Size() const { return size_; }

 private:
  // One bucket of the open-addressing index: the hash of its name in the low half of tag
  // and the name's length in the high half, and the name's key; an empty bucket has no key,
  // and a tag no name has.
  struct Bucket {
    uint64_t tag = ~uint64_t{0};
    const char* key = nullptr;
  };
  // Where a hash's probing starts.
  size_t BucketOf(uint32_t hash) const { return hash & mask_; }
  static uint64_t TagOf(uint32_t hash, size_t length) {
    return hash | static_cast<uint64_t>(length) << 32;
  }
  static constexpr size_t kAlignment = alignof(Symbol*);
  static constexpr size_t RoundUp(size_t size) {
    return (size + kAlignment - 1) & ~(kAlignment - 1);
  }
  // The bytes of a name's key: the name, rounded up to a whole number of words; the
  // symbol's address follows them.
  static size_t KeySize(size_t length) { return RoundUp(length); }

  // Blocks of memory that stay where they are until Clear, which keeps only the first.
  class Storage {
   public:
    char* Allocate(size_t size);  // size a multiple of kAlignment
    void Clear();

   private:
    static constexpr size_t kBlockSize = 16384;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t firstSize_ = 0;
    char* next_ = nullptr;
    char* end_ = nullptr;
  };

  Symbol* Find(std::string_view name, uint32_t foldedHash) const;
  void InsertOwned(std::unique_ptr<Symbol> symbol);
  // A key for name in the storage, with room for the symbol's address and objectSize
  // more bytes after it.
  char* NewKey(std::string_view name, size_t objectSize);
  // Indexes the key of a name not present, for symbol.
  void Index(char* key, size_t length, uint32_t hash, Symbol* symbol);
  void Grow();

  Storage storage_;
  std::vector<std::unique_ptr<Symbol>> owned_;  // the symbols handed in by Insert
  std::vector<Symbol*> made_;                   // the symbols made by Emplace
  std::vector<Bucket> buckets_;                 // a power of two in size, at most half full
  std::vector<uint32_t> usedBuckets_;           // indices of the filled buckets, to clear them
  size_t mask_ = 0;                             // buckets_.size() - 1
  size_t size_ = 0;
};

}  // namespace treva
