// Runs a command once and prints what it cost: measure [--in DIR] [--out FILE] -- COMMAND...
//
// Prints one line: the wall-clock seconds, the user and system CPU seconds, and the peak
// resident memory in KiB. The command runs in DIR (default: the current directory) with
// its standard output sent to FILE (default: /dev/null). Exits with the command's code.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Seconds(const timeval& value) {
  return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
}

int Usage() {
  std::fprintf(stderr, "usage: measure [--in DIR] [--out FILE] -- COMMAND...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string directory = ".";
  std::string output = "/dev/null";
  int i = 1;
  for (; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--") break;
    if (i + 1 >= argc) return Usage();
    if (option == "--in") {
      directory = argv[++i];
    } else if (option == "--out") {
      output = argv[++i];
    } else {
      return Usage();
    }
  }
  if (i + 1 >= argc) return Usage();
  std::vector<char*> command(argv + i + 1, argv + argc);
  command.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || chdir(directory.c_str()) != 0) {
      std::perror("measure");
      _exit(127);
    }
    execvp(command[0], command.data());
    std::perror(command[0]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("wait4");
    return 2;
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  std::printf("%.6f %.6f %.6f %ld\n", wall.count(), Seconds(usage.ru_utime),
              Seconds(usage.ru_stime), usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
