// Lines on standard error, next to the console: why a file could not be read or written,
// source diagnostics and warnings.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/console.h"

namespace platform {

class ErrorOutput {
 public:
  // program: the name that starts each file failure line ("treva", "solvi"); out may be
  // null, and then nothing is written. The console, when given, is flushed before each
  // line, so that a terminal shows both streams in the order they were written.
  ErrorOutput(std::ostream* out, std::string_view program, Console* console = nullptr)
      : out_(out), program_(program), console_(console) {}

  // "PROGRAM: PATH: REASON", the reason being the system's text for the error.
  void FileFailure(std::string_view path, const std::error_code& error) {
    FileProblem(path, error.message());
  }
  // "PROGRAM: PATH: TEXT", for a problem with a file that is not a system error.
  void FileProblem(std::string_view path, std::string_view text) {
    Line(program_ + ": " + std::string(path) + ": " + std::string(text));
  }
  void Line(std::string_view text) {
    if (out_ == nullptr) return;
    if (console_ != nullptr) console_->Flush();
    *out_ << text << '\n';
    out_->flush();
  }

 private:
  std::ostream* out_;
  std::string program_;
  Console* console_;
};

}  // namespace platform
