// What the command lines of the compiler and the decompiler have in common.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whether the arguments (program name excluded) ask for the usage line: a first argument
// that begins with "-" or "?", or a two-character one that begins with "/" ("/?", "/h").
// A longer one that begins with "/" is an absolute path.
bool AsksForUsage(const std::vector<std::string>& args);

// The image path of the command line: the first argument, taken whole, or progs.dat.
std::string ImagePath(const std::vector<std::string>& args);

}  // namespace platform
