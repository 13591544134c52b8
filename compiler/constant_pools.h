// The pools that store every text and every literal constant of the image once.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace treva {

class CompilerContext;

struct StringEntry {
  int32_t offset = 0;  // where the text starts in block 5
  uint16_t slot = 0;   // global slot holding the text as a constant; 0 while it has none
};

// Texts of block 5, each stored once (exact, case-sensitive bytes), in order of first use.
class StringPool {
 public:
  // Returns the entry of the text, appending the text and its zero byte to block 5 on
  // first use. Entries stay valid for the whole run.
  StringEntry& Add(CompilerContext& context, std::string_view text);

 private:
  // One bucket of the open-addressing index; an empty bucket has entry 0, a filled one the
  // entry's index plus 1.
  struct Bucket {
    uint32_t hash = 0;
    uint32_t entry = 0;
  };
  std::string_view TextOf(uint32_t entry) const {
    return std::string_view(texts_).substr(textStarts_[entry],
                                           textStarts_[entry + 1] - textStarts_[entry]);
  }
  void Grow();

  std::deque<StringEntry> entries_;    // a deque, so that entries never move
  std::string texts_;                  // every text, one after the other
  std::vector<size_t> textStarts_{0};  // where each entry's text starts in texts_, and the end
  std::vector<Bucket> buckets_;        // a power of two in size, at most half full
};

// One global slot per distinct real constant; values compare as floats, so 0 and -0
// are one entry, and the first sign used is the one stored. (A literal is never a NaN.)
class RealPool {
 public:
  uint16_t SlotOf(CompilerContext& context, float value);

 private:
  // By the value's bits, -0 counted as 0.
  std::unordered_map<uint32_t, uint16_t> slots_;
};

// One group of three global slots per distinct vector constant (componentwise float
// comparison).
class VectorPool {
 public:
  uint16_t SlotOf(CompilerContext& context, float x, float y, float z);

 private:
  std::map<std::array<float, 3>, uint16_t> slots_;
};

}  // namespace treva
