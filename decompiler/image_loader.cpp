#include "decompiler/image_loader.h"

#include <string>

#include "decompiler/boolean_globals.h"
#include "decompiler/solvi_context.h"
#include "decompiler/text_render.h"
#include "image/records.h"
#include "image/value_type.h"

namespace solvi {
namespace {

constexpr std::string_view kUsage = "Syntaxe :  SOLVI <chemin d'accès\\progs.dat>";

bool AsksForUsage(const std::string& argument) {
  if (argument.empty()) return false;
  if (argument[0] == '-' || argument[0] == '?') return true;
  return argument[0] == '/' && argument.size() == 2;
}

// Every block with records must lie wholly inside the file.
void CheckBlocks(SolviContext& context) {
  const image::ImageHeader& header = context.header;
  const uint64_t fileSize = context.imageBytes.size();
  for (int n = 1; n <= image::kBlockCount; ++n) {
    int64_t count = header.blockCount[n];
    int64_t offset = header.blockOffset[n];
    if (count < 0)
      context.Stop("Image invalide : bloc " + std::to_string(n) + " de taille négative");
    if (count == 0) continue;
    uint64_t bytes = static_cast<uint64_t>(count) * image::BlockElementSize(n);
    if (offset < 0 || static_cast<uint64_t>(offset) > fileSize ||
        bytes > fileSize - static_cast<uint64_t>(offset))
      context.Stop("Image invalide : bloc " + std::to_string(n) + " hors du fichier");
  }
}

const uint8_t* BlockStart(const SolviContext& context, int block) {
  return context.imageBytes.data() + context.header.blockOffset[block];
}

}  // namespace

// An end marker of the system globals or fields: a Void definition flagged system and named
// as the compiler names them. A system variable declared VOID is an ordinary definition.
bool IsMarker(const SolviContext& context, const image::DefRecord& record) {
  return record.type == image::Code(image::ValueType::Void) && record.flags == image::kSystemFlag &&
         (TextEquals(context, record.nameOffset, "end_sys_globals") ||
          TextEquals(context, record.nameOffset, "end_sys_fields"));
}

void LoadImage(SolviContext& context, const std::vector<std::string>& args) {
  std::string path = "progs.dat";
  if (!args.empty()) {
    if (AsksForUsage(args[0])) {
      context.console.WriteLine(kUsage);
      throw SolviExit{0};
    }
    // The path is taken whole: cutting a long path would name another file.
    path = args[0];
  }
  LoadImageFile(context, path);
}

void LoadImageFile(SolviContext& context, const std::string& path) {
  context.imageName = path;
  std::string content;
  if (std::error_code failure = context.files.Read(context.imageName, content)) {
    context.errors.FileFailure(context.imageName, failure);
    context.Stop(context.imageName + " non trouvé.");
  }
  if (content.size() < image::kHeaderSize) {
    context.errors.FileProblem(context.imageName, "image trop courte (" +
                                                      std::to_string(content.size()) +
                                                      " octets, l'en-tête en compte " +
                                                      std::to_string(image::kHeaderSize) + ")");
    context.Stop(context.imageName + " non trouvé.");
  }
  context.imageBytes.assign(content.begin(), content.end());
  content = std::string();
  context.header = image::DecodeHeader(context.imageBytes.data());
  CheckBlocks(context);
  const image::ImageHeader& header = context.header;

  // Functions, record 0 included.
  const int32_t functionCount = header.blockCount[image::kFunctionBlock];
  context.functionList.reserve(static_cast<size_t>(functionCount));
  for (int32_t i = 0; i < functionCount; ++i)
    context.functionList.push_back(image::DecodeFunctionRecord(
        BlockStart(context, image::kFunctionBlock) + i * image::kFunctionRecordSize));

  // Strings.
  const int32_t stringBytes = header.blockCount[image::kStringBlock];
  if (stringBytes > 0) {
    const char* start = reinterpret_cast<const char*>(BlockStart(context, image::kStringBlock));
    context.stringBlock.assign(start, static_cast<size_t>(stringBytes));
  }
  // The names of the functions and of their source files are read later, while the
  // output files are written; one outside the string block is refused now.
  for (const image::FunctionRecord& function : context.functionList)
    for (int32_t offset : {function.nameOffset, function.sourceFileOffset})
      if (!IsTextOffset(context, offset)) StopAtTextOffset(context, offset);

  // Global values and the slot index.
  const int32_t slotCount = header.blockCount[image::kGlobalValueBlock];
  context.globalValues.resize(static_cast<size_t>(slotCount));
  for (int32_t i = 0; i < slotCount; ++i)
    context.globalValues[i] = static_cast<uint32_t>(
        image::GetInt32(BlockStart(context, image::kGlobalValueBlock) + 4 * i));
  context.defIndex.assign(static_cast<size_t>(slotCount), nullptr);

  // Global definitions from record 1 on; the first definition of a slot wins.
  context.endSysGlobals = 0;
  const int32_t defCount = header.blockCount[image::kGlobalDefBlock];
  for (int32_t i = 1; i < defCount; ++i) {
    image::DefRecord record = image::DecodeDefRecord(BlockStart(context, image::kGlobalDefBlock) +
                                                     i * image::kDefRecordSize);
    if (static_cast<uint32_t>(record.slot) >= static_cast<uint32_t>(slotCount))
      context.Stop("Variable hors bornes");
    if (IsMarker(context, record)) {
      if (context.endSysGlobals == 0)
        context.endSysGlobals = record.slot;
      else
        context.endSysFields = record.slot;
    } else if (context.defIndex[record.slot] == nullptr) {
      if (!IsTextOffset(context, record.nameOffset)) StopAtTextOffset(context, record.nameOffset);
      // The value of a String slot is a text offset, printed as a constant or an initial
      // value: checked now, so that no output file is written for a damaged image.
      if (record.type == image::Code(image::ValueType::String)) {
        const auto value = static_cast<int32_t>(context.globalValues[record.slot]);
        if (!IsTextOffset(context, value)) StopAtTextOffset(context, value);
      }
      DefNode* node = context.Make<DefNode>(-1, record.type);
      node->flags = record.flags;
      node->slot = record.slot;
      node->name = record.nameOffset;
      context.defIndex[record.slot] = node;
    }
  }

  // Field names, written to the definition files after the sources: checked now too.
  const int32_t fieldCount = header.blockCount[image::kFieldDefBlock];
  for (int32_t i = 1; i < fieldCount; ++i) {
    const int32_t name = context.ReadFieldDef(i).nameOffset;
    if (!IsTextOffset(context, name)) StopAtTextOffset(context, name);
  }

  FindBooleanLiterals(context);

  context.bodyList.clear();
  context.bodyList.emplace_back();
  context.lastCall = nullptr;
}

}  // namespace solvi
