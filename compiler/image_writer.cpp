#include "compiler/image_writer.h"

#include <iomanip>
#include <sstream>

#include "compiler/compiler_context.h"
#include "platform/right_aligned.h"

namespace treva {
namespace {

// A number right-aligned in the 5-character field of the block report.
std::string Field5(int64_t value) {
  return platform::RightAligned(value, 5);
}

class ImageAssembler {
 public:
  ImageAssembler(CompilerContext& context) : context_(context) {
    bytes_.assign(image::kHeaderSize, 0);
  }

  // Appends a whole block from its buffer, records its place in the header and prints
  // its report line.
  void WriteBlock(int block, const std::vector<uint8_t>& buffer, int32_t count) {
    header().blockCount[block] = count;
    int64_t size = static_cast<int64_t>(count) * image::BlockElementSize(block);
    context_.console.WriteLine("Bloc " + std::to_string(block) + " :" + Field5(size / 1024) +
                               " ko");
    header().blockOffset[block] = Position();
    bytes_.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(size));
  }

  // Zero bytes up to the next multiple of 4, and 4 when already on one.
  void Pad() { bytes_.append(4 - bytes_.size() % 4, '\0'); }

  // Block 4: the function records in definition order; each function's number goes into
  // its PFunc global.
  void WriteFunctions() {
    const auto& functions = context_.definedFunctions;
    int64_t records = static_cast<int64_t>(functions.size()) + 1;
    int64_t kilobytes = (records * image::kFunctionRecordSize + 512) / 1024;  // half up
    context_.console.WriteLine("Bloc 4 :" + Field5(kilobytes) + " ko  (" +
                               std::to_string(functions.size()) + " fonctions)");
    header().blockOffset[4] = Position();
    header().blockCount[4] = 1;
    bytes_.append(image::kFunctionRecordSize, '\0');
    for (FunctionSymbol* function : functions) {
      std::vector<uint8_t> record;
      image::AppendFunctionRecord(record, function->record);
      bytes_.append(record.begin(), record.end());
      image::PutInt32(context_.globalValues.data() + 4 * static_cast<size_t>(function->slot),
                      static_cast<uint32_t>(header().blockCount[4]));
      ++header().blockCount[4];
    }
  }

  void CompleteHeader() {
    image::EncodeHeader(header(), reinterpret_cast<uint8_t*>(bytes_.data()));
  }

  const std::string& Bytes() const { return bytes_; }

 private:
  image::ImageHeader& header() { return context_.header; }
  int32_t Position() const { return static_cast<int32_t>(bytes_.size()); }

  CompilerContext& context_;
  std::string bytes_;
};

}  // namespace

bool WriteImage(CompilerContext& context, const std::string& path) {
  platform::Console& console = context.console;
  console.WriteLine("Ecriture du fichier " + path + " :");
  context.header.version = image::kImageVersion;
  for (int n = 1; n <= image::kBlockCount; ++n) {
    context.header.blockOffset[n] = 0;
    context.header.blockCount[n] = 0;
  }

  ImageAssembler image(context);
  image.WriteBlock(image::kStringBlock, context.strings, context.NextStringOffset());
  image.Pad();
  image.WriteBlock(image::kStatementBlock, context.statements, context.NextStatement());
  image.WriteFunctions();
  image.WriteBlock(image::kGlobalDefBlock, context.globalDefs,
                   static_cast<int32_t>(context.globalDefs.size() / image::kDefRecordSize));
  image.WriteBlock(image::kFieldDefBlock, context.fieldDefs,
                   static_cast<int32_t>(context.fieldDefs.size() / image::kDefRecordSize));
  image.WriteBlock(image::kGlobalValueBlock, context.globalValues, context.NextGlobalSlot());
  image.CompleteHeader();

  // Through a symbolic link, the file it names is replaced and the link stays.
  const std::error_code failure = context.files.ReplaceLinkedFile(path, image.Bytes());
  const bool written = !failure;
  int64_t totalKilobytes = written ? static_cast<int64_t>(image.Bytes().size()) / 1024 : 0;
  console.WriteLine("Total  :" + Field5(totalKilobytes) + " ko.");
  if (!written) {
    console.WriteLine("Erreur d'écriture ! Nom de fichier invalide ou disque plein");
    context.errors.FileFailure(path, failure);
    return false;
  }
  return true;
}

}  // namespace treva
