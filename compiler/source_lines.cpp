#include "compiler/source_lines.h"

#include <algorithm>
#include <cstring>

namespace treva {

SourceLines::SourceLines(std::string_view text) : text_(text) {
  nextCr_ = Find('\r');
  nextLf_ = Find('\n');
}

size_t SourceLines::Find(char c) const {
  const void* found = std::memchr(text_.data() + position_, c, text_.size() - position_);
  return found == nullptr ? text_.size()
                          : static_cast<size_t>(static_cast<const char*>(found) - text_.data());
}

std::string_view SourceLines::Next() {
  if (nextCr_ < position_) nextCr_ = Find('\r');
  if (nextLf_ < position_) nextLf_ = Find('\n');
  const size_t end = std::min(nextCr_, nextLf_);
  std::string_view line = text_.substr(position_, end - position_);
  position_ = end;
  if (end < text_.size()) {
    if (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ++position_;
    ++position_;
  }
  return line;
}

}  // namespace treva
