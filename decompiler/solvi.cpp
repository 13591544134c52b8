#include "decompiler/solvi.h"

#include "decompiler/definition_files.h"
#include "decompiler/function_decompiler.h"
#include "decompiler/image_loader.h"
#include "decompiler/solvi_context.h"
#include "decompiler/source_extraction.h"

namespace solvi {

int RunSolvi(const std::vector<std::string>& args, platform::Environment& environment) {
  SolviContext context(environment);
  try {
    LoadImage(context, args);
    DecompileAll(context);
    ExtractSources(context);
    WriteSystemFile(context);
    WriteGlobalsFile(context);
    WriteFieldsFile(context);
  } catch (const SolviExit& exit) {
    environment.console.Flush();
    return exit.exitCode;
  }
  environment.console.Flush();
  return 0;
}

}  // namespace solvi
