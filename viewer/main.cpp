/*
 * Entry point: collects the arguments after the program name, wires disk files, standard output,
 * heap usage and standard error into an environment, and returns RunLenti's exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/memory.h"
#include "viewer/lenti.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::DiskFileSystem files;
  platform::Console console(std::cout, platform::StandardOutputIsTerminal());
  platform::Environment environment{files, console, platform::HeapBytesInUse, &std::cerr};
  int code = lenti::RunLenti(args, environment);
  std::cout.flush();
  return code;
}
