#include "tests/robustness/robustness_support.h"

#include <exception>
#include <string_view>

#include "decompiler/image_loader.h"
#include "decompiler/solvi_context.h"
#include "tests/support/program_runner.h"
#include "tests/testing_platform/memory_run.h"

namespace robustness {
namespace {

constexpr std::string_view kImageName = "progs.dat";
constexpr std::string_view kReportStart = " --- Erreur à la ligne ";

// A final newline adds no empty line, so "a\n\nb\n" gives "a", "", "b" and empty text gives no
// lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Rejects empty names, "." and "..", and any name holding a forward or backward slash.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

}  // namespace

// Newlines stay visible as \n and still break the line. Other control bytes and 127 become \xhh,
// so byte 27 becomes \x1b; bytes from 128 up pass unchanged. "..." marks text cut at `limit`.
std::string Printable(const std::string& text, size_t limit) {
  std::string out;
  for (unsigned char c : text.substr(0, limit)) {
    if (c == '\n') {
      out += "\\n\n";
    } else if (c < 32 || c == 127) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

testing_support::GeneratedProgram Generate(uint32_t seed, int lines, bool roundTrip) {
  testing_support::GeneratorOptions options;
  options.seed = seed;
  options.targetLines = lines;
  options.roundTrip = roundTrip;
  return testing_support::GenerateProgram(options);
}

testing::AssertionResult DecompilesSafely(const std::string& image, const std::string& what) {
  platform::MemoryFileSystem files;
  files.AddFile(std::string(kImageName), image);
  testing_support::RunResult result;
  try {
    result = testing_support::RunSolviIn(files);
  } catch (const std::exception& error) {
    return testing::AssertionFailure()
           << what << ": exception left the decompiler: " << error.what();
  } catch (...) {
    return testing::AssertionFailure() << what << ": unknown exception left the decompiler";
  }
  if (result.exitCode != 0 && result.exitCode != 1)
    return testing::AssertionFailure() << what << ": exit code " << result.exitCode << "\n"
                                       << Printable(result.output);
  // Applies on both exit codes: every name in the directory, the image's own included, must be
  // plain.
  for (const auto& [name, content] : files.Files())
    if (!IsPlainName(name))
      return testing::AssertionFailure()
             << what << ": wrote the file \"" << Printable(name) << "\"";
  if (result.exitCode == 0) {
    for (const char* name : {"!DATASYS.QC", "!GLOBALS.QC", "!OBJDATA.QC"})
      if (!files.Exists(name))
        return testing::AssertionFailure() << what << ": exit code 0 without " << name;
  } else {
    std::vector<std::string> lines = SplitLines(result.output);
    // Output that is empty, or that ends in a blank line before its final newline, counts as
    // having no message.
    if (lines.empty() || lines.back().empty())
      return testing::AssertionFailure() << what << ": exit code 1 without a message\n"
                                         << Printable(result.output);
    // A refusal before any file is written leaves the image alone in the directory.
    if (result.output.find("Nom de fichier source invalide") != std::string::npos &&
        files.Files().size() != 1)
      return testing::AssertionFailure() << what << ": files written before a refused name";
  }
  return testing::AssertionSuccess();
}

namespace {

// Whether the decompiler's loader takes the image.
bool LoaderAccepts(const std::string& image) {
  // Only a SolviError counts as refusal; any other exception passes to the caller.
  platform::MemoryFileSystem files;
  files.AddFile("progs.dat", image);
  testing_platform::MemoryEnvironment environment(files);
  solvi::SolviContext context(environment.Get());
  try {
    solvi::LoadImageFile(context, "progs.dat");
  } catch (const solvi::SolviError&) {
    return false;
  }
  return true;
}

}  // namespace

testing::AssertionResult InspectsSafely(const std::string& image, const std::string& undamaged,
                                        const std::string& what) {
  // Computed once; each of the three runs below must agree with it.
  const bool accepted = LoaderAccepts(image);
  const std::vector<std::vector<std::string>> runs = {
      {"damaged.dat"},
      {"--globals", "--fields", "--functions", "--code", "damaged.dat"},
      {"--compare", "undamaged.dat", "damaged.dat"},
  };
  for (const std::vector<std::string>& args : runs) {
    platform::MemoryFileSystem files;
    files.AddFile("damaged.dat", image);
    files.AddFile("undamaged.dat", undamaged);
    testing_support::RunResult result;
    try {
      result = testing_support::RunLentiIn(files, args);
    } catch (const std::exception& error) {
      return testing::AssertionFailure()
             << what << ": exception left the inspector (" << args[0] << "): " << error.what();
    } catch (...) {
      return testing::AssertionFailure()
             << what << ": unknown exception left the inspector (" << args[0] << ")";
    }
    const bool compare = args[0] == "--compare";
    if (!accepted) {
      // A refused image must give exit 1 (2 for a comparison), some error text and no output.
      if (result.exitCode != (compare ? 2 : 1) || result.errors.empty() || !result.output.empty())
        return testing::AssertionFailure()
               << what << ": refused image, " << args[0] << " exited with " << result.exitCode
               << ", errors: " << Printable(result.errors)
               << ", output: " << Printable(result.output);
    } else if (compare) {
      // The comparison must exit 0 exactly when it prints the same-program line and 1 otherwise,
      // and identical bytes must always be reported the same.
      const bool same = result.output == "Même programme.\n";
      if (result.exitCode != (same ? 0 : 1) || !result.errors.empty() ||
          (image == undamaged && !same))
        return testing::AssertionFailure() << what << ": comparison exited with " << result.exitCode
                                           << ", errors: " << Printable(result.errors)
                                           << ", output: " << Printable(result.output);
    } else if (result.exitCode != 0 || !result.errors.empty() || result.output.empty()) {
      return testing::AssertionFailure()
             << what << ": " << args[0] << " exited with " << result.exitCode
             << ", errors: " << Printable(result.errors);
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult EndsWithErrorReport(const std::string& output) {
  std::vector<std::string> lines = SplitLines(output);
  // The report is the last three lines, and the text must end with a newline.
  if (lines.size() < 3 || output.empty() || output.back() != '\n')
    return testing::AssertionFailure() << "no three-line report:\n" << Printable(output);
  const std::string& first = lines[lines.size() - 3];
  const std::string& caret = lines.back();
  size_t at = first.find(kReportStart);
  if (at == std::string::npos)
    return testing::AssertionFailure() << "report line missing:\n" << Printable(output);
  // The line number, " : " and a message.
  size_t digits = at + kReportStart.size();
  size_t end = digits;
  while (end < first.size() && first[end] >= '0' && first[end] <= '9') ++end;
  // Requires at least one digit, then " : ", then a non-empty message.
  if (end == digits || first.compare(end, 3, " : ") != 0 || first.size() == end + 3)
    return testing::AssertionFailure() << "malformed report line: " << Printable(first);
  // The caret line must be spaces followed by one '^' at its end; a lone "^" passes.
  if (caret.empty() || caret.back() != '^' || caret.find_first_not_of(' ') != caret.size() - 1)
    return testing::AssertionFailure() << "malformed caret line: " << Printable(caret);
  return testing::AssertionSuccess();
}

testing::AssertionResult CompilesSafely(
    const std::vector<std::pair<std::string, std::string>>& sources, const std::string& what,
    std::string* image) {
  platform::MemoryFileSystem files;
  for (const auto& [name, text] : sources) files.AddFile(name, text);
  testing_support::RunResult result;
  try {
    result = testing_support::RunTrevaIn(files);
  } catch (const std::exception& error) {
    return testing::AssertionFailure() << what << ": exception left the compiler: " << error.what();
  } catch (...) {
    return testing::AssertionFailure() << what << ": unknown exception left the compiler";
  }
  const bool hasImage = files.Exists(std::string(kImageName));
  if (result.exitCode == 0) {
    if (!hasImage) return testing::AssertionFailure() << what << ": exit code 0 without an image";
    // Copies the image out only when the caller asks for it.
    if (image != nullptr) *image = files.Files().at(std::string(kImageName));
    return testing::AssertionSuccess();
  }
  if (result.exitCode != 1)
    return testing::AssertionFailure() << what << ": exit code " << result.exitCode << "\n"
                                       << Printable(result.output);
  // A failed compile must leave no image and must end with a well-formed report.
  if (hasImage) return testing::AssertionFailure() << what << ": an image after a failure";
  testing::AssertionResult report = EndsWithErrorReport(result.output);
  if (!report) return testing::AssertionFailure() << what << ": " << report.message();
  return testing::AssertionSuccess();
}

}  // namespace robustness
