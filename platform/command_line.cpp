#include "platform/command_line.h"

namespace platform {

bool AsksForUsage(const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty()) return false;
  const std::string& first = args[0];
  if (first[0] == '-' || first[0] == '?') return true;
  return first[0] == '/' && first.size() == 2;
}

std::string ImagePath(const std::vector<std::string>& args) {
  // Cutting a long path would name another file.
  return args.empty() ? std::string("progs.dat") : args[0];
}

}  // namespace platform
