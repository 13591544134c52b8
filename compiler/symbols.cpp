#include "compiler/symbols.h"

#include <algorithm>

#include "image/ascii_case.h"

namespace treva {

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (image::UpperCaseAscii(static_cast<unsigned char>(a[i])) !=
        image::UpperCaseAscii(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

uint32_t FoldedHash(std::string_view name) {
  const size_t length = name.size();
  uint64_t hash = length * folded_hash::kMultiplier;
  size_t i = 0;
  for (; i + 8 <= length; i += 8)
    hash = folded_hash::Mix(hash, folded_hash::Group(name.data() + i, 8));
  if (i < length) hash = folded_hash::Mix(hash, folded_hash::Group(name.data() + i, length - i));
  return folded_hash::Finish(hash);
}

namespace {

uint64_t Word(const char* bytes) {
  uint64_t word = 0;
  std::memcpy(&word, bytes, 8);
  return word;
}

// The word of the `count` bytes at `bytes`, from sizeof(Part) to twice that, in memory
// order, zero after them, read without going past them: two loads that overlap, whose
// common bytes agree.
template <typename Part>
uint64_t OverlappingParts(const char* bytes, size_t count) {
  Part low = 0;
  Part high = 0;
  std::memcpy(&low, bytes, sizeof(Part));
  std::memcpy(&high, bytes + count - sizeof(Part), sizeof(Part));
  return low | static_cast<uint64_t>(high) << (8 * (count - sizeof(Part)));
}

// The same for 1 to 7 bytes.
uint64_t TailWord(const char* bytes, size_t count) {
  if (count >= 4) return OverlappingParts<uint32_t>(bytes, count);
  if (count >= 2) return OverlappingParts<uint16_t>(bytes, count);
  return static_cast<unsigned char>(bytes[0]);
}

// Whether the key of a name of the same length holds it spelled the same.
bool SameBytes(const char* key, std::string_view name) {
  const size_t length = name.size();
  const char* text = name.data();
  size_t i = 0;
  for (; i + 8 <= length; i += 8)
    if (Word(key + i) != Word(text + i)) return false;
  return i == length || Word(key + i) == TailWord(text + i, length - i);
}

}  // namespace

Symbol* SymbolTable::Find(std::string_view name, uint32_t foldedHash) const {
  const uint64_t tag = TagOf(foldedHash, name.size());
  for (size_t i = BucketOf(foldedHash);; i = (i + 1) & mask_) {
    const Bucket& bucket = buckets_[i];
    if (bucket.tag == tag) {
      // A name is most often spelled as it was declared.
      if (SameBytes(bucket.key, name) ||
          NamesEqual(std::string_view(bucket.key, name.size()), name)) [[likely]] {
        Symbol* symbol = nullptr;
        std::memcpy(&symbol, bucket.key + KeySize(name.size()), sizeof symbol);
        return symbol;
      }
    } else if (bucket.key == nullptr) {
      return nullptr;
    }
  }
}

void SymbolTable::InsertOwned(std::unique_ptr<Symbol> symbol) {
  Symbol* raw = symbol.get();
  owned_.push_back(std::move(symbol));
  const uint32_t hash = FoldedHash(raw->name);
  if (Lookup(raw->name, hash) == nullptr) Index(NewKey(raw->name, 0), raw->name.size(), hash, raw);
}

char* SymbolTable::NewKey(std::string_view name, size_t objectSize) {
  const size_t keySize = KeySize(name.size());
  char* key = storage_.Allocate(keySize + sizeof(Symbol*) + RoundUp(objectSize));
  if (keySize != 0) {
    std::memset(key + keySize - 8, 0, 8);
    std::memcpy(key, name.data(), name.size());
  }
  return key;
}

void SymbolTable::Index(char* key, size_t length, uint32_t hash, Symbol* symbol) {
  std::memcpy(key + KeySize(length), &symbol, sizeof symbol);
  if ((size_ + 1) * 2 > buckets_.size()) Grow();
  size_t i = BucketOf(hash);
  while (buckets_[i].key != nullptr) i = (i + 1) & mask_;
  buckets_[i] = Bucket{TagOf(hash, length), key};
  usedBuckets_.push_back(static_cast<uint32_t>(i));
  ++size_;
}

void SymbolTable::Grow() {
  std::vector<Bucket> old = std::move(buckets_);
  buckets_.assign(old.empty() ? 16 : old.size() * 2, Bucket{});
  mask_ = buckets_.size() - 1;
  usedBuckets_.clear();
  for (const Bucket& bucket : old) {
    if (bucket.key == nullptr) continue;
    size_t i = BucketOf(static_cast<uint32_t>(bucket.tag));
    while (buckets_[i].key != nullptr) i = (i + 1) & mask_;
    buckets_[i] = bucket;
    usedBuckets_.push_back(static_cast<uint32_t>(i));
  }
}

void SymbolTable::Clear() {
  // Only the filled buckets are emptied, and only the first block of storage is kept, so
  // clearing a table that once held many symbols costs no more than the symbols it holds.
  for (uint32_t i : usedBuckets_) buckets_[i] = Bucket{};
  usedBuckets_.clear();
  size_ = 0;
  for (Symbol* symbol : made_)
    if (symbol != nullptr) symbol->~Symbol();
  made_.clear();
  owned_.clear();
  storage_.Clear();
}

char* SymbolTable::Storage::Allocate(size_t size) {
  if (static_cast<size_t>(end_ - next_) < size) {
    const size_t blockSize = std::max(kBlockSize, size);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
    if (blocks_.size() == 1) firstSize_ = blockSize;
    next_ = blocks_.back().get();
    end_ = next_ + blockSize;
  }
  char* result = next_;
  next_ += size;
  return result;
}

void SymbolTable::Storage::Clear() {
  if (blocks_.empty()) return;
  blocks_.resize(1);
  next_ = blocks_.front().get();
  end_ = next_ + firstSize_;
}

}  // namespace treva
