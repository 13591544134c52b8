#include "decompiler/source_extraction.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "decompiler/function_printer.h"
#include "decompiler/solvi_context.h"
#include "decompiler/text_render.h"

namespace solvi {
namespace {

// NameText reads at most this many bytes of a text.
constexpr size_t kNameWindow = 256;

// Whether NameText is certain to find a zero byte in the text at this offset, and so to
// return it without a console message. Names that are not are read again each time the
// functions are walked, so that their messages come out where and as often as they would.
bool NameReadsQuietly(const SolviContext& context, int32_t offset) {
  if (offset < 0 || static_cast<size_t>(offset) >= context.stringBlock.size()) return false;
  size_t available = context.stringBlock.size() - static_cast<size_t>(offset);
  size_t window = available < kNameWindow ? available : kNameWindow;
  return std::memchr(context.stringBlock.data() + offset, '\0', window) != nullptr;
}

bool IsPlainFileName(const std::string& name) {
  return name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

}  // namespace

void ExtractSources(SolviContext& context) {
  // The functions of each name, in image order (std::string compares byte by byte, as
  // unsigned characters, the shorter of two texts with a common start first).
  std::map<std::string, std::vector<size_t>> files;
  // Functions whose name can give a console message each time it is read.
  std::vector<size_t> loudNames;
  const size_t functionCount = context.functionList.size();
  for (size_t i = 0; i < functionCount; ++i) {
    const int32_t offset = context.functionList[i].sourceFileOffset;
    const bool quiet = NameReadsQuietly(context, offset);
    std::string name = NameText(context, offset);
    if (!quiet) {
      loudNames.push_back(i);
      if (!name.empty()) files[name];  // its functions are found while writing
    } else if (!name.empty()) {
      files[name].push_back(i);
    }
  }
  for (const auto& [name, functions] : files)
    if (!IsPlainFileName(name))
      context.Stop("Nom de fichier source invalide : \"" + name +
                   "\" (seuls les noms de fichier simples sont acceptés)");

  // No output file may replace the image being read.
  std::vector<std::string> outputs = {"!DATASYS.QC", "!GLOBALS.QC", "!OBJDATA.QC"};
  for (const auto& [name, functions] : files) outputs.push_back(name);
  for (const std::string& name : outputs)
    if (context.files.SameFile(name, context.imageName))
      context.Stop("Nom de fichier de sortie invalide : \"" + name +
                   "\" est l'image lue, qui ne sera pas remplacée");

  context.console.WriteLine("Extraction des " + std::to_string(files.size()) + " fichiers...");
  DeclarableSlots declarable(context);
  for (const auto& [name, functions] : files) {
    context.console.WriteLine(name);
    // The file is created before anything is printed into it: a file that cannot be
    // created stops the run at once, before the messages its functions would give.
    context.OpenOutput(name);
    // Every function's name is read once per file: the quiet ones from the table above,
    // the others again, in image order.
    size_t quietAt = 0, loudAt = 0;
    while (quietAt < functions.size() || loudAt < loudNames.size()) {
      size_t function;
      bool matches;
      if (loudAt < loudNames.size() &&
          (quietAt == functions.size() || loudNames[loudAt] < functions[quietAt])) {
        function = loudNames[loudAt++];
        matches = NameText(context, context.functionList[function].sourceFileOffset) == name;
      } else {
        function = functions[quietAt++];
        matches = true;
      }
      if (!matches) continue;
      PrintHeader(context, static_cast<int>(function), declarable);
      PrintBody(context, static_cast<int>(function));
    }
    context.CloseOutput();
  }
}

}  // namespace solvi
