// The inspector's command line, its messages and its exit codes.
#include "viewer/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/image_builder.h"
#include "tests/viewer/viewer_test_support.h"

namespace inspector_test {
namespace {

// One command line and the text Describe should give for it.
struct ParseCase {
  std::vector<std::string> args;
  // What the options hold, in a short form: the listings asked for, the function of
  // --code, and the images; or "usage N: message" for a refused command line.
  std::string parsed;
};

// Flags appear in a fixed order whatever the argument order, each followed by a space. Images are
// bracketed with nothing between them, so {"x.dat", "--functions"} gives "functions [x.dat]".
std::string Describe(const std::vector<std::string>& args) {
  try {
    const lenti::LentiOptions o = lenti::ParseCommandLine(args);
    std::string text;
    if (o.help) text += "help ";
    if (o.globals) text += "globals ";
    if (o.fields) text += "fields ";
    if (o.functions) text += "functions ";
    if (o.code) text += "code ";
    if (o.codeFunction) text += "of " + *o.codeFunction + " ";
    if (o.json) text += "json ";
    if (o.compare) text += "compare ";
    for (const std::string& image : o.images) text += "[" + image + "]";
    return text;
  } catch (const lenti::UsageError& error) {
    // The number is 2 for errors marked as --compare ones and 1 otherwise, matching the exit codes
    // checked in ErrorsAndExitCodes.
    return "usage " + std::to_string(error.compare ? 2 : 1) + ": " + error.message;
  }
}

TEST(CommandLine, Parses) {
  // With no image, the default is progs.dat. "--" makes every later argument an image, even
  // "--compare", and a lone "-" is an image. --help does not stop parsing, so an unknown option
  // after it is still refused. An unknown option on a --compare line is a usage 2 error.
  const std::vector<ParseCase> cases = {
      {{}, "[progs.dat]"},
      {{"x.dat"}, "[x.dat]"},
      {{"--globals", "--fields", "x.dat"}, "globals fields [x.dat]"},
      {{"x.dat", "--functions"}, "functions [x.dat]"},
      {{"--code"}, "code [progs.dat]"},
      // The argument after --code is the image when nothing follows it...
      {{"--code", "main"}, "code [main]"},
      // ... and a function when the image follows.
      {{"--code", "main", "x.dat"}, "code of main [x.dat]"},
      {{"--code", "x.dat", "--globals"}, "globals code [x.dat]"},
      {{"--compare", "a", "b"}, "compare [a][b]"},
      {{"--json", "--code", "f", "x.dat"}, "code of f json [x.dat]"},
      {{"--compare", "--json", "a", "b"}, "usage 2: --json ne s'applique pas à --compare"},
      {{"a", "--compare", "b"}, "compare [a][b]"},
      {{"--help", "--bogus-after"}, "usage 1: option inconnue : --bogus-after"},
      {{"--help"}, "help "},
      {{"-h", "--compare"}, "help compare "},
      {{"--", "-x.dat"}, "[-x.dat]"},
      {{"--", "--compare"}, "[--compare]"},
      {{"-"}, "[-]"},
      {{"--bogus"}, "usage 1: option inconnue : --bogus"},
      {{"a", "b"}, "usage 1: trop d'arguments : b"},
      {{"--compare", "a"}, "usage 2: --compare attend deux images"},
      {{"--compare", "a", "b", "c"}, "usage 2: --compare attend deux images"},
      {{"--compare", "--code", "a", "b"}, "usage 2: --compare ne se combine pas avec une liste"},
      {{"--compare", "-z", "a", "b"}, "usage 2: option inconnue : -z"},
  };
  for (const ParseCase& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " " + arg;
    // The rebuilt command line names the failing case.
    EXPECT_EQ(Describe(c.args), c.parsed) << "lenti" << shown;
  }
}

TEST(CommandLine, HelpGoesToStandardOutput) {
  platform::MemoryFileSystem files;
  const testing_support::RunResult result = testing_support::RunLentiIn(files, {"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, lenti::HelpText());
  EXPECT_EQ(result.errors, "");
  // rfind from position 0 can only match at the start, so this checks that the help begins with
  // the usage line.
  EXPECT_EQ(result.output.rfind("Usage : lenti [LISTES] [IMAGE]\n", 0), 0u);
}

// Errors go to standard error, nothing to standard output; --compare exits with 2.
TEST(CommandLine, ErrorsAndExitCodes) {
  testing_support::ImageBuilder outOfBounds;
  outOfBounds.Define(200, image::ValueType::Real, "far");  // beyond the 28 slots
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string errors;
  };
  // Appended only to command-line refusals, not to failures loading an image or finding a
  // function.
  const std::string tryHelp = "Essayez « lenti --help ».\n";
  // A 59-byte image reports "non trouvé" like a missing file. With --compare, the message is
  // prefixed with A or B for the image that failed, and the exit code is 2 even for a command-line
  // refusal.
  const std::vector<Case> cases = {
      {{}, 1, "progs.dat non trouvé.\n"},
      {{"--globals", "missing.dat"}, 1, "missing.dat non trouvé.\n"},
      {{"short.dat"}, 1, "short.dat non trouvé.\n"},
      {{"bounds.dat"}, 1, "Variable hors bornes\n"},
      {{"--code", "nosuch", "good.dat"}, 1, "lenti : fonction inconnue : nosuch\n"},
      {{"--bogus"}, 1, "lenti : option inconnue : --bogus\n" + tryHelp},
      {{"--compare", "missing.dat", "good.dat"}, 2, "A : missing.dat non trouvé.\n"},
      {{"--compare", "good.dat", "bounds.dat"}, 2, "B : Variable hors bornes\n"},
      {{"--compare", "good.dat"}, 2, "lenti : --compare attend deux images\n" + tryHelp},
  };
  for (const Case& c : cases) {
    // A fresh file system for each case keeps the cases from sharing state.
    platform::MemoryFileSystem files;
    files.AddFile("good.dat", CompileToImage({{"a.qc", kSample}}));
    // One byte short of the 60 zero bytes that ImageOfSixtyZeroBytes shows loading.
    files.AddFile("short.dat", std::string(59, '\0'));
    files.AddFile("bounds.dat", outOfBounds.Build());
    const testing_support::RunResult result = testing_support::RunLentiIn(files, c.args);
    std::string shown;
    for (const std::string& arg : c.args) shown += " " + arg;
    EXPECT_EQ(result.exitCode, c.exitCode) << "lenti" << shown;
    EXPECT_EQ(result.errors, c.errors) << "lenti" << shown;
    // Every error path leaves standard output empty.
    EXPECT_EQ(result.output, "") << "lenti" << shown;
  }
}

TEST(CommandLine, ImageOfSixtyZeroBytes) {
  // The smallest image that loads: no blocks at all.
  const testing_support::RunResult result = Inspect(std::string(60, '\0'), {"--code"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  // Without listings, the summary still reports zero functions and no system-globals marker.
  const testing_support::RunResult summary = Inspect(std::string(60, '\0'), {});
  EXPECT_EQ(summary.exitCode, 0);
  EXPECT_NE(summary.output.find("Fonctions : 0 (définies : 0, externes : 0)\n"), std::string::npos);
  EXPECT_NE(summary.output.find("Fin des globales système : aucun marqueur\n"), std::string::npos);
}

}  // namespace
}  // namespace inspector_test
