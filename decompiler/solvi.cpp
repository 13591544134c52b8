#include "decompiler/solvi.h"

#include "decompiler/definition_files.h"
#include "decompiler/function_decompiler.h"
#include "decompiler/image_loader.h"
#include "decompiler/solvi_context.h"
#include "decompiler/source_extraction.h"
#include "platform/command_line.h"

namespace solvi {

namespace {

constexpr std::string_view kUsage = "Syntaxe :  SOLVI <chemin d'accès\\progs.dat>";

}  // namespace

int ReportStop(platform::Console& console, const SolviError& error) {
  console.WriteLine(error.message);
  return error.exitCode;
}

int RunSolvi(const std::vector<std::string>& args, platform::Environment& environment) {
  platform::Console& console = environment.console;
  if (platform::AsksForUsage(args)) {
    console.WriteLine(kUsage);
    console.Flush();
    return 0;
  }
  // Declared outside the try, so its destructor runs only after the error is reported and then
  // removes any unfinished output's temporary file.
  SolviContext context(environment);
  int exitCode = 0;
  try {
    LoadImageFile(context, platform::ImagePath(args));
    DecompileAll(context);
    ExtractSources(context);
    WriteSystemFile(context);
    WriteGlobalsFile(context);
    WriteFieldsFile(context);
  } catch (const SolviError& error) {
    exitCode = ReportStop(console, error);
  }
  console.Flush();
  return exitCode;
}

}  // namespace solvi
