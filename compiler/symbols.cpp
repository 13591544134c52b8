#include "compiler/symbols.h"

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

void SymbolTable::InsertOwned(std::unique_ptr<Symbol> symbol) {
  Symbol* raw = symbol.get();
  owned_.push_back(std::move(symbol));
  const uint32_t hash = FoldedHash(raw->name);
  if (Lookup(raw->name, hash) != nullptr) return;
  if ((size_ + 1) * 2 > buckets_.size()) Grow();
  const size_t mask = buckets_.size() - 1;
  size_t i = hash & mask;
  while (buckets_[i].symbol != nullptr) i = (i + 1) & mask;
  buckets_[i] = Bucket{hash, raw};
  usedBuckets_.push_back(static_cast<uint32_t>(i));
  ++size_;
}

Symbol* SymbolTable::Lookup(std::string_view name, uint32_t foldedHash) const {
  if (size_ == 0) return nullptr;
  const size_t mask = buckets_.size() - 1;
  for (size_t i = foldedHash & mask;; i = (i + 1) & mask) {
    const Bucket& bucket = buckets_[i];
    if (bucket.symbol == nullptr) return nullptr;
    if (bucket.hash != foldedHash) continue;
    // A name is most often spelled as it was declared: compare the bytes first.
    const std::string& stored = bucket.symbol->name;
    if (stored == name || NamesEqual(stored, name)) return bucket.symbol;
  }
}

void SymbolTable::Grow() {
  std::vector<Bucket> old = std::move(buckets_);
  buckets_.assign(old.empty() ? 16 : old.size() * 2, Bucket{});
  usedBuckets_.clear();
  const size_t mask = buckets_.size() - 1;
  for (const Bucket& bucket : old) {
    if (bucket.symbol == nullptr) continue;
    size_t i = bucket.hash & mask;
    while (buckets_[i].symbol != nullptr) i = (i + 1) & mask;
    buckets_[i] = bucket;
    usedBuckets_.push_back(static_cast<uint32_t>(i));
  }
}

void SymbolTable::Clear() {
  // Only the filled buckets are emptied, so clearing a table that once held many
  // symbols costs no more than the symbols it holds now.
  for (uint32_t i : usedBuckets_) buckets_[i] = Bucket{};
  usedBuckets_.clear();
  size_ = 0;
  owned_.clear();
}

}  // namespace treva
