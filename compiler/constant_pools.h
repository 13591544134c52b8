// The pools that store every text and every literal constant of the image once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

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
  // Hashes texts and views alike, so that a look-up needs no copy of the text.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, StringEntry, TextHash, std::equal_to<>> entries_;
};

// One global slot per distinct real constant; values compare as floats, so 0 and -0
// are one entry, and the first sign used is the one stored.
class RealPool {
 public:
  uint16_t SlotOf(CompilerContext& context, float value);

 private:
  std::map<float, uint16_t> slots_;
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
