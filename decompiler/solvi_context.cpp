#include "decompiler/solvi_context.h"

namespace solvi {

void SolviContext::Stop(std::string_view message) {
  console.WriteLine(message);
  throw SolviExit{1};
}

void SolviContext::OpenOutput(const std::string& name) {
  outFileName = name;
  outFile.clear();
  outFileOpen = true;
}

void SolviContext::CloseOutput() {
  outFileOpen = false;
  if (!files.WriteFile(outFileName, outFile))
    Stop("Erreur d'écriture du fichier " + outFileName);
  outFile.clear();
}

image::StatementRecord SolviContext::ReadStatement(int64_t index) {
  if (index < 0 || index >= header.blockCount[image::kStatementBlock])
    Stop("Image invalide : instruction hors du bloc 1");
  size_t at = static_cast<size_t>(header.blockOffset[image::kStatementBlock]) +
              static_cast<size_t>(index) * image::kStatementSize;
  return image::DecodeStatement(imageBytes.data() + at);
}

image::DefRecord SolviContext::ReadFieldDef(int64_t index) {
  if (index < 0 || index >= header.blockCount[image::kFieldDefBlock])
    Stop("Image invalide : définition de champ hors du bloc 3");
  size_t at = static_cast<size_t>(header.blockOffset[image::kFieldDefBlock]) +
              static_cast<size_t>(index) * image::kDefRecordSize;
  return image::DecodeDefRecord(imageBytes.data() + at);
}

}  // namespace solvi
