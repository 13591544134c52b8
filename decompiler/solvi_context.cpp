/*
 * Ends a run by throwing SolviError with exit code 1, and writes output files through a temporary
 * file that replaces the real name only on close. OpenOutput must come before Write and
 * CloseOutput. A failed create, overwrite or rename removes the temporary file and stops the run.
 * Block reads check the index before reading.
 */
#include "decompiler/solvi_context.h"

namespace solvi {

SolviContext::~SolviContext() {
  // outTemporary is non-empty only between OpenOutput and a completed CloseOutput, so a finished
  // run removes nothing here.
  if (!outTemporary.empty()) files.Remove(outTemporary);
}

void SolviContext::Stop(std::string_view message) {
  throw SolviError{std::string(message), 1};
}

void SolviContext::StopOnDamage(std::string_view detail) {
  Stop(image::DamagedImageMessage(detail));
}

void SolviContext::StopOnWriteFailure(const std::error_code& failure) {
  if (!outTemporary.empty()) files.Remove(outTemporary);
  // Emptied so that the destructor does not try to remove the same file a second time.
  outTemporary.clear();
  errors.FileFailure(outFileName, failure);
  Stop("Erreur d'écriture du fichier " + outFileName);
}

void SolviContext::OpenOutput(const std::string& name) {
  outFileName = name;
  outFile.clear();
  outFileOpen = true;
  if (std::error_code failure = files.CreateTemporary(name, outTemporary))
    StopOnWriteFailure(failure);
}

void SolviContext::CloseOutput() {
  outFileOpen = false;
  std::error_code failure = files.Overwrite(outTemporary, outFile);
  if (!failure) failure = files.Rename(outTemporary, outFileName);
  if (failure) StopOnWriteFailure(failure);
  outTemporary.clear();
  outFile.clear();
}

namespace {

// Record index of a block; an index outside it stops the run: the image is damaged.
template <typename Record>
const Record& RecordAt(SolviContext& context, const std::vector<Record>& block, int64_t index,
                       std::string_view detail) {
  // The negative test comes first, so the unsigned cast cannot wrap. With 3 records, only indexes
  // 0 to 2 pass; -1 and 3 both stop the run.
  if (index < 0 || static_cast<uint64_t>(index) >= block.size()) context.StopOnDamage(detail);
  return block[static_cast<size_t>(index)];
}

}  // namespace

const image::StatementRecord& SolviContext::ReadStatement(int64_t index) {
  return RecordAt(*this, program.statements, index, "instruction hors du bloc 1");
}

const image::DefRecord& SolviContext::ReadFieldDef(int64_t index) {
  return RecordAt(*this, program.fieldDefs, index, "définition de champ hors du bloc 3");
}

}  // namespace solvi
