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

namespace {

// The bits in which the `Part`s at two places differ.
template <typename Part>
Part PartDifference(const char* a, const char* b) {
  Part x = 0;
  Part y = 0;
  std::memcpy(&x, a, sizeof(Part));
  std::memcpy(&y, b, sizeof(Part));
  return x ^ y;
}

// Whether the `count` bytes at a and at b differ, from sizeof(Part) to twice that: two
// comparisons that overlap, and read nothing past them.
template <typename Part>
bool EndsDiffer(const char* a, const char* b, size_t count) {
  const size_t last = count - sizeof(Part);
  return (PartDifference<Part>(a, b) | PartDifference<Part>(a + last, b + last)) != 0;
}

// Whether the key of a name of the same length holds it spelled the same.
bool SameBytes(const char* key, std::string_view name) {
  const size_t length = name.size();
  const char* text = name.data();
  if (length >= 8) {
    // Whole words, the last one overlapping the one before if the length is not a multiple
    // of eight.
    uint64_t difference = 0;
    for (size_t i = 0; i + 8 < length; i += 8)
      difference |= PartDifference<uint64_t>(key + i, text + i);
    return (difference | PartDifference<uint64_t>(key + length - 8, text + length - 8)) == 0;
  }
  if (length >= 4) return !EndsDiffer<uint32_t>(key, text, length);
  if (length >= 2) return !EndsDiffer<uint16_t>(key, text, length);
  return length == 0 || key[0] == text[0];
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
  if (keySize != 0) std::memcpy(key, name.data(), name.size());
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
