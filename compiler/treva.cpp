#include "compiler/treva.h"

#include <algorithm>
#include <optional>
#include <string>

#include "compiler/compilation_pass.h"
#include "compiler/compiler_context.h"
#include "compiler/declaration_pass.h"
#include "compiler/image_writer.h"
#include "platform/command_line.h"

namespace treva {
namespace {

constexpr std::string_view kUsage = "Syntaxe :  TREVA <chemin d'accès\\progs.dat>";

bool HasSourceSuffix(const std::string& name) {
  if (name.size() < 3) return false;
  std::string_view tail = std::string_view(name).substr(name.size() - 3);
  return tail[0] == '.' && (tail[1] == 'q' || tail[1] == 'Q') && (tail[2] == 'c' || tail[2] == 'C');
}

// The names of the current directory that end in ".qc" in any case, byte-wise sorted,
// each once; none when the directory cannot be read (the reason goes to standard error).
std::vector<std::string> FindSources(platform::FileSystem& files, platform::ErrorOutput& errors) {
  std::vector<std::string> names;
  if (std::error_code failure = files.List(names)) {
    errors.FileFailure(".", failure);
    names.clear();
  }
  std::vector<std::string> sources;
  for (std::string& name : names)
    if (HasSourceSuffix(name)) sources.push_back(std::move(name));
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  return sources;
}

// Why the image may not be written at path, or nothing when it may: the image never
// replaces a source, whether path names one of the sources found, a file ending in ".qc",
// or a link to one.
std::optional<std::string> ImagePathRefusal(platform::FileSystem& files, const std::string& path,
                                            const std::vector<std::string>& sources) {
  std::string target;
  if (files.ResolveLinks(path, target)) target = path;
  if (HasSourceSuffix(path) || HasSourceSuffix(target))
    return "Chemin de l'image refusé : \"" + path +
           "\" est un fichier source (.qc), qui ne sera pas remplacé";
  for (const std::string& source : sources)
    if (files.SameFile(path, source))
      return "Chemin de l'image refusé : \"" + path + "\" est le fichier source \"" + source +
             "\", qui ne sera pas remplacé";
  return std::nullopt;
}

void PrintErrorReport(platform::Console& console, const CompileError& error) {
  console.WriteLine(" --- Erreur à la ligne " + std::to_string(error.lineNumber) + " : " +
                    error.message);
  console.WriteLine(error.sourceLine);
  std::string caret = error.position > 1 ? std::string(error.position - 1, ' ') : std::string();
  caret += '^';
  console.WriteLine(caret);
}

}  // namespace

int RunTreva(const std::vector<std::string>& args, platform::Environment& environment) {
  platform::Console& console = environment.console;
  if (platform::AsksForUsage(args)) {
    console.WriteLine(kUsage);
    return 1;
  }

  platform::ErrorOutput errors(environment.errors, "treva", &console);
  std::vector<std::string> sources = FindSources(environment.files, errors);
  console.WriteLine("Fichiers trouvés : " + std::to_string(sources.size()));
  if (sources.empty()) return 1;

  const std::string imagePath = platform::ImagePath(args);
  if (std::optional<std::string> refusal =
          ImagePathRefusal(environment.files, imagePath, sources)) {
    console.WriteLine(*refusal);
    return 1;
  }

  CompilerContext context(environment.files, console, std::move(sources), environment.errors);
  try {
    DeclarationPass(context);
    CompilationPass(context);
  } catch (const CompileError& error) {
    PrintErrorReport(console, error);
    context.errors.Line(ErrorLine(error.place, error.message));
    return 1;
  }
  if (!WriteImage(context, imagePath)) return 1;
  return 0;
}

}  // namespace treva
