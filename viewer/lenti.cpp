/*
 * Runs the inspector from its arguments. RunLenti parses the command line, then prints help,
 * compares two images, or writes the listings of one image. Usage errors and image refusals arrive
 * as exceptions and end up as a message on the error console. In comparison mode their exit code
 * is 2, so it stays apart from 1, which there means the programs differ. The listing sections are
 * written in a fixed order separated by blank lines, or else as one JSON object.
 */
#include "viewer/lenti.h"

#include <memory>
#include <sstream>

#include "viewer/command_line.h"
#include "viewer/disassembly.h"
#include "viewer/json_listings.h"
#include "viewer/listings.h"
#include "viewer/program_comparison.h"
#include "viewer/viewed_image.h"

namespace lenti {
namespace {

// This is the exit code for errors in comparison mode, where 1 already means different programs.
constexpr int kCompareError = 2;

// Writes the error the way every message of the inspector starts, then the exit code.
int Fail(platform::Console& errors, std::string_view message, int code) {
  errors.Write(message);
  errors.Flush();
  return code;
}

int RunListings(const LentiOptions& options, platform::Environment& environment,
                platform::Console& errors) {
  InspectedImage image(environment.files, options.images[0]);
  platform::Console& out = environment.console;
  std::vector<size_t> functions;
  // A function name that matches nothing is an error raised before anything is written. Without a
  // name, --code lists every function from 1 upward.
  if (options.codeFunction) {
    functions = FunctionsNamed(image, *options.codeFunction);
    if (functions.empty())
      return Fail(errors, "lenti : fonction inconnue : " + *options.codeFunction + "\n", 1);
  } else if (options.code) {
    for (size_t n = 1; n < image.FunctionCount(); ++n) functions.push_back(n);
  }

  // The summary appears only when no other part is asked for; asking for any part leaves it out.
  const bool summary = !options.globals && !options.fields && !options.functions && !options.code;
  if (options.json) {
    WriteJson(image,
              JsonParts{summary, options.globals, options.fields, options.functions, options.code,
                        functions},
              out);
    return 0;
  }

  bool first = true;
  // A blank line is written only between two sections that are written, never before the first
  // one.
  auto section = [&](bool wanted, auto write) {
    if (!wanted) return;
    if (!first) out.WriteLine();
    first = false;
    write();
  };
  section(summary, [&] { WriteSummary(image, out); });
  section(options.globals, [&] { WriteGlobals(image, out); });
  section(options.fields, [&] { WriteFields(image, out); });
  section(options.functions, [&] { WriteFunctions(image, out); });
  section(options.code, [&] { WriteDisassembly(image, out, functions); });
  return 0;
}

// Loads one of the compared images; a refusal names the side (A or B) first.
std::unique_ptr<InspectedImage> LoadCompared(platform::FileSystem& files, const std::string& path,
                                             const char* side) {
  try {
    return std::make_unique<InspectedImage>(files, path);
  } catch (const ImageRefused& refused) {
    // The refusal is rethrown with the side in front of its message, for example "B : " and then
    // the reason, so the message says which image failed.
    throw ImageRefused{std::string(side) + " : " + refused.message};
  }
}

int RunComparison(const LentiOptions& options, platform::Environment& environment) {
  // A is loaded before B, so when both are refused only A's refusal is reported.
  std::unique_ptr<InspectedImage> a = LoadCompared(environment.files, options.images[0], "A");
  std::unique_ptr<InspectedImage> b = LoadCompared(environment.files, options.images[1], "B");
  return CompareImages(*a, *b, environment.console) ? 0 : 1;
}

}  // namespace

int RunLenti(const std::vector<std::string>& args, platform::Environment& environment) {
  // Messages go to the environment's standard error; without one they are dropped.
  std::ostringstream dropped;
  // The dropped stream lives until RunLenti returns, so the console can write to it for the whole
  // run.
  platform::Console errors(environment.errors != nullptr ? *environment.errors : dropped, false);
  LentiOptions options;
  try {
    // A parse failure ends the run before any image is opened; error.compare tells whether the
    // command line asked for a comparison.
    options = ParseCommandLine(args);
  } catch (const UsageError& error) {
    return Fail(errors, "lenti : " + error.message + "\nEssayez « lenti --help ».\n",
                error.compare ? kCompareError : 1);
  }
  int code = 0;
  if (options.help) {
    environment.console.Write(HelpText());
  } else {
    try {
      code = options.compare ? RunComparison(options, environment)
                             : RunListings(options, environment, errors);
    } catch (const ImageRefused& refused) {
      code = Fail(errors, refused.message, options.compare ? kCompareError : 1);
    }
  }
  // The console is flushed on every path after parsing, including after an image refusal.
  environment.console.Flush();
  return code;
}

}  // namespace lenti
