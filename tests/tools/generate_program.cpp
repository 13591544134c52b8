// Writes a generated program into a directory: generate_program SEED LINES DIR [--free]
//
// The program keeps to the forms that survive a decompilation and a new compilation
// unchanged, unless --free is given.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/program_generator.h"

int main(int argc, char** argv) {
  if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "--free")) {
    std::cerr << "Usage: generate_program SEED LINES DIR [--free]\n";
    return 2;
  }
  char* end = nullptr;
  unsigned long seed = std::strtoul(argv[1], &end, 10);
  if (*end != '\0') {
    std::cerr << "SEED must be a number\n";
    return 2;
  }
  long lines = std::strtol(argv[2], &end, 10);
  if (*end != '\0' || lines < 1) {
    std::cerr << "LINES must be a positive number\n";
    return 2;
  }
  testing_support::GeneratorOptions options;
  options.seed = static_cast<uint32_t>(seed);
  options.targetLines = static_cast<int>(lines);
  options.roundTrip = argc == 4;
  testing_support::GeneratedProgram program = testing_support::GenerateProgram(options);

  std::filesystem::path dir = argv[3];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::cerr << "Cannot create " << dir << ": " << error.message() << "\n";
    return 1;
  }
  for (const auto& [name, text] : program) {
    std::ofstream file(dir / name, std::ios::binary);
    file << text;
    if (!file) {
      std::cerr << "Cannot write " << (dir / name) << "\n";
      return 1;
    }
  }
  std::cout << program.size() << " files, " << testing_support::CountLines(program) << " lines\n";
  return 0;
}
