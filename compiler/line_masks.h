// The characters of a stretch of a line sorted into the classes that decide how a token
// reader goes through it, as bit masks: bit i stands for the character at i.
#pragma once

#include <cstddef>
#include <cstdint>

namespace treva {

struct LineMasks {
  uint64_t letters = 0;      // A..Z, a..z
  uint64_t digits = 0;       // 0..9
  uint64_t underscores = 0;  // _
  uint64_t slashes = 0;      // /
  uint64_t breaks = 0;       // carriage return, line feed
  // Every other character but blanks (space, backspace) and the punctuation that forms
  // tokens of its own: ! # & ( ) * + , - . / : ; < = > { | }. So a string's quote, a
  // vector's brackets, and any character that starts no token.
  uint64_t others = 0;
  // How many characters were classified: 16 at a time, up to and including the first group
  // that holds a break or another character, and at most 64.
  size_t length = 0;
};

// Classifies the characters from `text` on. The text must stop with a break or another
// character (a zero, for instance), and 16 bytes after that character be readable.
// Without SSE2, classifies nothing (length 0).
LineMasks ClassifyLine(const char* text);

}  // namespace treva
