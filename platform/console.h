// The text console both programs write to.
#pragma once

#include <ostream>
#include <string_view>

namespace platform {

// Writes text to a stream. Moving to column 1 is a carriage return; clearing to the end
// of the row is "ESC [ K", written only when the stream is a terminal.
class Console {
 public:
  Console(std::ostream& out, bool isTerminal) : out_(out), isTerminal_(isTerminal) {}

  void Write(std::string_view text) { out_ << text; }
  void WriteLine(std::string_view text = {}) { out_ << text << '\n'; }
  void MoveToColumnOne() { out_ << '\r'; }
  void ClearToEndOfRow() {
    if (isTerminal_) out_ << "\x1b[K";
  }
  void Flush() { out_.flush(); }
  bool IsTerminal() const { return isTerminal_; }

 private:
  std::ostream& out_;
  bool isTerminal_;
};

// Whether standard output is a terminal.
bool StandardOutputIsTerminal();

}  // namespace platform
