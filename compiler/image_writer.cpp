#include "compiler/image_writer.h"

#include "compiler/compiler_context.h"
#include "image/program_image.h"
#include "platform/right_aligned.h"

namespace treva {
namespace {

// A number right-aligned in the 5-character field of the block report.
std::string Field5(int64_t value) {
  return platform::RightAligned(value, 5);
}

// The report line of a block: its size in kilobytes, truncated; the function block's
// rounded half up, with the number of functions.
std::string BlockLine(const image::ProgramImage& program, int block) {
  const int64_t bytes = program.Count(block) * image::BlockElementSize(block);
  std::string line = "Bloc " + std::to_string(block) + " :";
  if (block != image::kFunctionBlock) return line + Field5(bytes / 1024) + " ko";
  return line + Field5((bytes + 512) / 1024) + " ko  (" + std::to_string(program.Count(block) - 1) +
         " fonctions)";
}

// Block 4: record 0, then the function records in definition order; each function's
// number goes into its PFunc global.
void PlaceFunctions(CompilerContext& context) {
  image::ProgramImage& program = context.program;
  program.functions.assign(1, image::FunctionRecord{});
  for (FunctionSymbol* function : context.definedFunctions) {
    program.globalValues[function->slot] = static_cast<uint32_t>(program.functions.size());
    program.functions.push_back(function->record);
  }
}

}  // namespace

bool WriteImage(CompilerContext& context, const std::string& path) {
  platform::Console& console = context.console;
  console.WriteLine("Ecriture du fichier " + path + " :");
  context.program.header.version = image::kImageVersion;
  PlaceFunctions(context);
  for (int block : image::kFileBlockOrder) console.WriteLine(BlockLine(context.program, block));
  // Written from the program's own blocks, never joined into one string.
  const image::EncodedImage encoded(context.program);

  // Through a symbolic link, the file it names is replaced and the link stays.
  const std::error_code failure = context.files.ReplaceLinkedFile(path, encoded.Pieces());
  const bool written = !failure;
  int64_t totalKilobytes = written ? static_cast<int64_t>(encoded.Size()) / 1024 : 0;
  console.WriteLine("Total  :" + Field5(totalKilobytes) + " ko.");
  if (!written) {
    console.WriteLine("Erreur d'écriture ! Nom de fichier invalide ou disque plein");
    context.errors.FileFailure(path, failure);
    return false;
  }
  return true;
}

}  // namespace treva
