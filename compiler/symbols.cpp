#include "compiler/symbols.h"

namespace treva {

std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return folded;
}

void SymbolTable::InsertOwned(std::unique_ptr<Symbol> symbol) {
  index_.try_emplace(FoldName(symbol->name), symbol.get());
  owned_.push_back(std::move(symbol));
}

Symbol* SymbolTable::Lookup(std::string_view name) const {
  auto it = index_.find(FoldName(name));
  return it == index_.end() ? nullptr : it->second;
}

void SymbolTable::Clear() {
  index_.clear();
  owned_.clear();
}

}  // namespace treva
