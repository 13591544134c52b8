#include "tests/e2e/e2e_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "image/opcode.h"
#include "image/program_image.h"
#include "image/records.h"
#include "image/value_type.h"

namespace e2e {

namespace fs = std::filesystem;

// mkdtemp replaces the six X's in place, so it needs the writable buffer from pattern.data();
// path_ is set only when this succeeds.
TempDir::TempDir() {
  std::string pattern = "/tmp/e2e-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// The error_code overload keeps a failing removal from throwing inside a destructor.
TempDir::~TempDir() {
  std::error_code error;
  fs::remove_all(path_, error);
}

// Throws std::runtime_error when pipe, mkstemp or fork fails. A child that cannot enter dir exits
// with 126, and one whose execv fails exits with 127, so those codes reach the caller as ordinary
// exit codes.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // Standard error goes to a file of its own, read once the program has ended.
  std::string errorPath = "/tmp/e2e-stderr-XXXXXX";
  int errorFd = mkstemp(errorPath.data());
  if (errorFd < 0) throw std::runtime_error("mkstemp failed");
  // argv[0] is the program path, followed by args. The char pointers point into argStrings, which
  // must outlive execv, and the list ends with the nullptr that execv requires.
  std::vector<std::string> argStrings;
  argStrings.push_back(program);
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // After dup2, the original descriptors are closed so that only stdout and stderr refer to the
    // pipe and the file. Stdin reads /dev/null, so a program waiting for input sees end of file.
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    dup2(errorFd, STDERR_FILENO);
    close(fds[1]);
    close(errorFd);
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    // _exit, unlike exit, runs no atexit handlers and does not flush stdio buffers copied from the
    // parent.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent must close its write end, or read would never see end of file after the child
  // exits.
  close(fds[1]);
  ProcessResult result;
  char buffer[65536];
  // Reads until end of file (n == 0) or a real error; a read interrupted by a signal is retried.
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      result.output.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  // Retries only when a signal interrupts the wait.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal reports -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The child wrote stderr through its own copy of the descriptor, so once it has exited the whole
  // text can be read back by path; the temporary file is then deleted.
  close(errorFd);
  result.errors = ReadFile(errorPath);
  unlink(errorPath.c_str());
  return result;
}

ProcessResult RunTreva(const std::vector<std::string>& args, const std::string& dir) {
  return RunProgram(TREVA_PATH, args, dir);
}

ProcessResult RunSolvi(const std::vector<std::string>& args, const std::string& dir) {
  return RunProgram(SOLVI_PATH, args, dir);
}

ProcessResult RunLenti(const std::vector<std::string>& args, const std::string& dir) {
  return RunProgram(LENTI_PATH, args, dir);
}

// Binary mode keeps line endings such as \r\n exactly as given. Names are joined to dir with "/",
// and the first file that fails to write throws, leaving the files written before it.
void WriteFiles(const std::string& dir, const FileMap& files) {
  for (const auto& [name, text] : files) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + name);
  }
}

// Only regular files directly in dir are read; subdirectories and their contents are skipped.
FileMap ReadFiles(const std::string& dir) {
  FileMap files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  return files;
}

// A file that cannot be opened gives an empty string rather than an exception.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) {
  return fs::exists(path);
}

namespace {

// The decoded image, with every access checked.
class ImageView {
 public:
  // Decode yields either a ProgramImage or a DecodeError; an error becomes a std::runtime_error
  // carrying its message, so an ImageView always holds a decoded image.
  explicit ImageView(const std::string& bytes) {
    auto result = image::Decode(bytes);
    if (const auto* error = std::get_if<image::DecodeError>(&result))
      throw std::runtime_error(error->message);
    program_ = std::get<image::ProgramImage>(std::move(result));
  }
  const image::ProgramImage& program() const { return program_; }
  const image::ImageHeader& header() const { return program_.header; }

  // An offset outside the string block gives an empty string; inside it, the text runs to the next
  // NUL byte.
  std::string Text(int32_t offset) const {
    const std::string& strings = program_.strings;
    if (offset < 0 || static_cast<size_t>(offset) >= strings.size()) return {};
    return std::string(strings.c_str() + offset);
  }
  // at() throws std::out_of_range for a slot past the global values.
  uint32_t Slot(int slot) const { return program_.globalValues.at(static_cast<size_t>(slot)); }

 private:
  image::ProgramImage program_;
};

// Whole numbers below 1e9 in magnitude print with no decimal point, so 3.0f gives "3"; other
// values use %.9g, so 0.1f gives "0.100000001".
std::string RealText(float value) {
  if (std::nearbyint(value) == value && std::fabs(value) < 1e9f)
    return std::to_string(static_cast<long long>(value));
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// Only the first operand of Jump and the second of JumpIf and JumpIfNot are offsets, which
// RenderStatements prints as numbers instead of slot names.
bool IsJumpOperand(uint16_t op, int operand) {
  auto code = static_cast<image::Opcode>(op);
  if (code == image::Opcode::Jump) return operand == 0;
  if (code == image::Opcode::JumpIf || code == image::Opcode::JumpIfNot) return operand == 1;
  return false;
}

}  // namespace

std::string RenderStatements(const std::string& bytes) {
  ImageView view(bytes);
  const image::ProgramImage& program = view.program();
  const int slotCount = static_cast<int>(program.globalValues.size());
  std::vector<int> firstDef(program.globalValues.size(), -1);
  const std::vector<image::DefRecord>& defs = program.globalDefs;
  // Def record 0 is skipped. Where several defs name the same slot, the lowest index wins, so that
  // def supplies the slot's name or constant.
  for (int i = 1; i < static_cast<int>(defs.size()); ++i) {
    const auto& d = defs[static_cast<size_t>(i)];
    if (d.slot < slotCount && firstDef[d.slot] < 0) firstDef[d.slot] = i;
  }
  auto constantText = [&](const image::DefRecord& d) -> std::string {
    switch (static_cast<image::ValueType>(d.type)) {
      case image::ValueType::Real:
        return RealText(image::FloatFromBits(view.Slot(d.slot)));
      case image::ValueType::Vector:
        return "[" + RealText(image::FloatFromBits(view.Slot(d.slot))) + " " +
               RealText(image::FloatFromBits(view.Slot(d.slot + 1))) + " " +
               RealText(image::FloatFromBits(view.Slot(d.slot + 2))) + "]";
      case image::ValueType::String:
        return "\"" + view.Text(static_cast<int32_t>(view.Slot(d.slot))) + "\"";
      default:
        return "??";
    }
  };

  std::ostringstream out;
  // Function record 0 is skipped. A negative firstStatement marks an external function, which is
  // printed with that number instead of code.
  for (size_t f = 1; f < program.functions.size(); ++f) {
    const image::FunctionRecord& record = program.functions[f];
    out << view.Text(record.nameOffset) << ":";
    if (record.firstStatement < 0) {
      out << " external " << record.firstStatement << "\n";
      continue;
    }
    out << "\n";
    // The numbering restarts for each function, so two images whose temporaries use different
    // slots still render alike.
    std::map<int, int> temporaries;
    auto slotText = [&](uint16_t slot) -> std::string {
      if (slot < image::kReservedSlotCount) return std::to_string(slot);
      if (slot < slotCount && firstDef[slot] >= 0) {
        const auto& d = defs[static_cast<size_t>(firstDef[slot])];
        if (d.nameOffset == image::kImmediateOffset) return constantText(d);
        return view.Text(d.nameOffset);
      }
      // emplace keeps the number of a slot already seen; size()+1 is taken before insertion, so
      // the first temporary is t1.
      auto [it, added] = temporaries.emplace(slot, static_cast<int>(temporaries.size()) + 1);
      return "t" + std::to_string(it->second);
    };
    // Printing runs from firstStatement up to and including EndFunction, so two functions starting
    // at the same statement print the same lines.
    for (size_t i = static_cast<size_t>(record.firstStatement); i < program.statements.size();
         ++i) {
      const image::StatementRecord& s = program.statements[i];
      out << "  " << image::OpcodeName(s.op) << "(";
      const uint16_t operands[3] = {s.a, s.b, s.c};
      for (int k = 0; k < 3; ++k) {
        if (k > 0) out << ", ";
        if (IsJumpOperand(s.op, k))
          out << static_cast<int16_t>(operands[k]);
        else
          out << slotText(operands[k]);
      }
      out << ")\n";
      if (s.op == image::OpCode(image::Opcode::EndFunction)) break;
    }
  }
  return out.str();
}

namespace {

// Where two texts first differ, for failure messages: the line and both versions of it.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  size_t lineStart = expected.rfind('\n', i == 0 ? 0 : i - 1);
  lineStart = lineStart == std::string::npos || i == 0 ? 0 : lineStart + 1;
  size_t line = static_cast<size_t>(std::count(
                    expected.begin(), expected.begin() + static_cast<long>(lineStart), '\n')) +
                1;
  auto lineAt = [&](const std::string& text) {
    size_t end = text.find('\n', lineStart);
    if (lineStart >= text.size()) return std::string("<end of file>");
    std::string l =
        text.substr(lineStart, end == std::string::npos ? std::string::npos : end - lineStart);
    // A trailing \r is dropped so that CRLF lines print cleanly; a text ending before lineStart
    // shows "<end of file>".
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return l;
  };
  std::ostringstream message;
  message << "line " << line << ":\n    first:  " << lineAt(expected)
          << "\n    second: " << lineAt(actual);
  return message.str();
}

// Sizes are compared first. For equal sizes, the first differing byte is placed in a block and
// record using the first image's header offsets and element sizes; if that image does not decode,
// only the byte offset is reported.
std::string ImageDifference(const std::string& first, const std::string& second) {
  if (first.size() != second.size())
    return "sizes " + std::to_string(first.size()) + " and " + std::to_string(second.size());
  size_t i = 0;
  while (i < first.size() && first[i] == second[i]) ++i;
  std::ostringstream message;
  message << "first difference at byte " << i;
  try {
    ImageView view(first);
    for (int block = 1; block <= image::kBlockCount; ++block) {
      size_t start = static_cast<size_t>(view.header().blockOffset[block]);
      size_t size = static_cast<size_t>(view.header().blockCount[block]) *
                    static_cast<size_t>(image::BlockElementSize(block));
      if (i >= start && i < start + size)
        message << " (block " << block << ", record "
                << (i - start) / static_cast<size_t>(image::BlockElementSize(block)) << ")";
    }
  } catch (const std::exception&) {
  }
  return message.str();
}

// The message holds the step, the exit code and standard output; standard error is left out.
testing::AssertionResult Failure(const std::string& step, const ProcessResult& run) {
  return testing::AssertionFailure() << step << " exited with " << run.exitCode << "; output:\n"
                                     << run.output;
}

}  // namespace

Trip CompileDecompileCompile(const FileMap& sources) {
  TempDir root;
  std::string dir0 = root / "sources", dir1 = root / "s1";
  fs::create_directory(dir0);
  fs::create_directory(dir1);
  WriteFiles(dir0, sources);
  Trip trip;
  auto failed = [&](const std::string& step, const ProcessResult& run) {
    trip.failure =
        step + " exited with " + std::to_string(run.exitCode) + "; output:\n" + run.output;
    return trip;
  };
  auto run = RunTreva({root / "image1.dat"}, dir0);
  if (run.exitCode != 0) return failed("compiling the sources", run);
  run = RunSolvi({root / "image1.dat"}, dir1);
  if (run.exitCode != 0) return failed("decompiling image1", run);
  trip.decompiled = ReadFiles(dir1);
  run = RunTreva({root / "image2.dat"}, dir1);
  if (run.exitCode != 0) return failed("compiling the decompiled sources", run);
  trip.image1 = ReadFile(root / "image1.dat");
  trip.image2 = ReadFile(root / "image2.dat");
  return trip;
}

testing::AssertionResult RoundTrip(const FileMap& sources) {
  TempDir root;
  std::string dir0 = root / "sources", dir1 = root / "s1", dir2 = root / "s2";
  fs::create_directory(dir0);
  fs::create_directory(dir1);
  fs::create_directory(dir2);
  WriteFiles(dir0, sources);

  auto run = RunTreva({root / "image1.dat"}, dir0);
  if (run.exitCode != 0) return Failure("compiling the sources", run);
  run = RunSolvi({root / "image1.dat"}, dir1);
  if (run.exitCode != 0) return Failure("decompiling image1", run);
  run = RunTreva({root / "image2.dat"}, dir1);
  if (run.exitCode != 0) return Failure("compiling the decompiled sources S1", run);
  run = RunSolvi({root / "image2.dat"}, dir2);
  if (run.exitCode != 0) return Failure("decompiling image2", run);

  FileMap s1 = ReadFiles(dir1), s2 = ReadFiles(dir2);
  // Both directions are checked: names in S1 missing from S2 or holding different text, then names
  // present only in S2.
  for (const auto& [name, text] : s1) {
    auto other = s2.find(name);
    if (other == s2.end())
      return testing::AssertionFailure() << "S1 has " << name << ", S2 does not";
    if (other->second != text)
      return testing::AssertionFailure() << "S1 and S2 differ first in " << name << ", "
                                         << FirstDifference(text, other->second);
  }
  for (const auto& [name, text] : s2)
    if (!s1.count(name)) return testing::AssertionFailure() << "S2 has " << name << ", S1 does not";

  // image3 is compiled only after the sources match, so a source difference is reported before an
  // image difference.
  run = RunTreva({root / "image3.dat"}, dir2);
  if (run.exitCode != 0) return Failure("compiling S2", run);
  std::string image2 = ReadFile(root / "image2.dat"), image3 = ReadFile(root / "image3.dat");
  if (image2 != image3)
    return testing::AssertionFailure()
           << "image2 and image3 differ: " << ImageDifference(image2, image3);
  return testing::AssertionSuccess();
}

std::string MaskMemoryFigure(const std::string& output) {
  // Groups 1 and 2 keep the label and " ko", and only the digits become N, so outputs whose memory
  // figures differ compare equal. The regex is static, so it is built once.
  static const std::regex kMemory(
      "(M\xc3\xa9moire occup\xc3\xa9"
      "e : )[0-9]+( ko)");
  return std::regex_replace(output, kMemory, "$1N$2");
}

}  // namespace e2e
