#include "decompiler/image_loader.h"

#include <string>
#include <variant>

#include "decompiler/boolean_globals.h"
#include "decompiler/solvi_context.h"
#include "decompiler/text_render.h"
#include "image/program_image.h"
#include "image/records.h"
#include "image/value_type.h"

namespace solvi {
// An end marker of the system globals or fields: a Void definition flagged system and named
// as the compiler names them. A system variable declared VOID is an ordinary definition.
bool IsMarker(const SolviContext& context, const image::DefRecord& record) {
  return record.type == image::TypeCode(image::ValueType::Void) &&
         record.flags == image::kSystemFlag &&
         (TextEquals(context, record.nameOffset, "end_sys_globals") ||
          TextEquals(context, record.nameOffset, "end_sys_fields"));
}

void LoadImageFile(SolviContext& context, const std::string& path) {
  context.imageName = path;
  std::string content;
  if (std::error_code failure = context.files.Read(context.imageName, content)) {
    context.errors.FileFailure(context.imageName, failure);
    context.Stop(context.imageName + " non trouvé.");
  }
  auto decoded = image::Decode(content);
  if (const auto* error = std::get_if<image::DecodeError>(&decoded)) {
    if (error->kind != image::DecodeError::Kind::TooShort) context.Stop(error->message);
    context.errors.FileProblem(context.imageName, error->message);
    context.Stop(context.imageName + " non trouvé.");
  }
  context.imageSize = content.size();
  content = std::string();
  context.program = std::get<image::ProgramImage>(std::move(decoded));
  context.functionList = std::move(context.program.functions);
  context.stringBlock = std::move(context.program.strings);
  context.globalValues = std::move(context.program.globalValues);

  // The names of the functions and of their source files are read later, while the
  // output files are written; one outside the string block is refused now.
  for (const image::FunctionRecord& function : context.functionList)
    for (int32_t offset : {function.nameOffset, function.sourceFileOffset})
      if (!IsTextOffset(context, offset)) StopAtTextOffset(context, offset);

  // The slot index.
  const size_t slotCount = context.globalValues.size();
  context.defIndex.assign(slotCount, nullptr);

  // Global definitions from record 1 on; the first definition of a slot wins.
  context.endSysGlobals = 0;
  const std::vector<image::DefRecord>& globalDefs = context.program.globalDefs;
  for (size_t i = 1; i < globalDefs.size(); ++i) {
    const image::DefRecord& record = globalDefs[i];
    if (record.slot >= slotCount) context.Stop("Variable hors bornes");
    if (IsMarker(context, record)) {
      if (context.endSysGlobals == 0)
        context.endSysGlobals = record.slot;
      else
        context.endSysFields = record.slot;
    } else if (context.defIndex[record.slot] == nullptr) {
      if (!IsTextOffset(context, record.nameOffset)) StopAtTextOffset(context, record.nameOffset);
      // The value of a String slot is a text offset, printed as a constant or an initial
      // value: checked now, so that no output file is written for a damaged image.
      if (record.type == image::TypeCode(image::ValueType::String)) {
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
  const std::vector<image::DefRecord>& fieldDefs = context.program.fieldDefs;
  for (size_t i = 1; i < fieldDefs.size(); ++i) {
    const int32_t name = fieldDefs[i].nameOffset;
    if (!IsTextOffset(context, name)) StopAtTextOffset(context, name);
  }

  FindBooleanLiterals(context);

  context.bodyList.clear();
  context.bodyList.emplace_back();
  context.lastCall = nullptr;
}

}  // namespace solvi
