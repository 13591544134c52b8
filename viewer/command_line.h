// The command line of the inspector.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lenti {

struct LentiOptions {
  bool help = false;
  // Listings; none of them means the summary.
  bool globals = false;
  bool fields = false;
  bool functions = false;
  bool code = false;
  std::optional<std::string> codeFunction;  // --code NAME: that function only
  bool json = false;                        // the listings as one JSON object
  // --compare A B
  bool compare = false;
  std::vector<std::string> images;  // the image, or the two compared images
};

// A command line that cannot be understood; the message says why.
struct UsageError {
  std::string message;
  bool compare;  // whether --compare was asked for, which sets the exit code
};

// Reads the arguments (program name excluded). The image is the last argument that is not
// an option ("progs.dat" when there is none); "--code NAME IMAGE" lists one function. "--"
// ends the options. Throws UsageError.
LentiOptions ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string_view HelpText();

}  // namespace lenti
