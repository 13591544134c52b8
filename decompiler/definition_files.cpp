#include "decompiler/definition_files.h"

#include <cmath>
#include <string>
#include <unordered_set>

#include "decompiler/nodes.h"
#include "decompiler/solvi_context.h"
#include "decompiler/text_render.h"
#include "image/global_cells.h"
#include "image/value_type.h"
#include "image/vector_notation.h"

namespace solvi {
namespace {

using image::ValueType;

bool IsType(uint8_t type, ValueType t) {
  return type == image::Code(t);
}

// Whether a real initial value is written: any value but 0 and NaN (which no literal
// gives). A -0 is written, so that its sign comes back.
bool IsWrittenValue(float value) {
  return value < 0.0f || value > 0.0f || (value == 0.0f && std::signbit(value));
}

// A function's own PFunc slot: its value is the number of a function of the same name.
bool IsFunctionSlot(SolviContext& context, size_t slot) {
  const auto* node = NodeAs<const DefNode>(context.defIndex[slot]);
  if (node == nullptr || !IsType(node->type, ValueType::PFunc)) return false;
  const auto number = static_cast<int32_t>(image::CellAt(context.globalValues, slot));
  if (number <= 0 || static_cast<size_t>(number) >= context.functionList.size()) return false;
  return NameView(context, context.functionList[static_cast<size_t>(number)].nameOffset) ==
         NameView(context, node->name);
}

// Globals that are written back as variables: those of a type with values (String, Real,
// Vector, Object), Void ones, and PFunc ones that are not a function's own slot.
bool IsVariable(SolviContext& context, size_t slot) {
  const ExprNode* node = context.defIndex[slot];
  if (node == nullptr) return false;
  if (node->type <= 4) return true;
  return IsType(node->type, ValueType::PFunc) && !IsFunctionSlot(context, slot);
}

// The slots from first up to (not including) last that exist in the slot index.
size_t SlotEnd(const SolviContext& context, size_t last) {
  return last < context.defIndex.size() ? last : context.defIndex.size();
}

// The field slots of the system fields: the values of the PObjData globals between the
// two markers.
class SystemFields {
 public:
  explicit SystemFields(const SolviContext& context) {
    const size_t end = SlotEnd(context, context.endSysFields);
    for (size_t j = size_t{context.endSysGlobals} + 1; j < end; ++j) {
      const ExprNode* node = context.defIndex[j];
      if (node != nullptr && IsType(node->type, ValueType::PObjData))
        slots_.insert(context.globalValues[j]);
    }
  }
  bool Contains(const image::DefRecord& record) const { return slots_.count(record.slot) != 0; }

 private:
  std::unordered_set<uint32_t> slots_;
};

// Writes the writer's console line and creates its file.
void StartFile(SolviContext& context, std::string_view consoleLine, const std::string& fileName) {
  context.console.WriteLine(consoleLine);
  context.OpenOutput(fileName);
}

// Writes the declaration of a field record through the writer's own field node.
int DeclareField(SolviContext& context, DefNode& fieldNode, const image::DefRecord& record) {
  fieldNode.type = record.type;
  fieldNode.flags = record.flags;
  fieldNode.slot = record.slot;
  fieldNode.name = record.nameOffset;
  int slots = fieldNode.Declare(context);
  context.WriteLine(";");
  return slots;
}

// Writes one declaration line per field record of block 3 (record 0 is not read), through
// a field node of the writer's own. The three component records that follow a Vector are
// passed over: among the system fields only after a Vector that was written, among the
// user's fields after every Vector, written or not.
enum class FieldKind { System, User };
void WriteFieldDeclarations(SolviContext& context, FieldKind kind) {
  const SystemFields systemFields(context);
  DefNode* fieldNode = context.Make<DefNode>(-1, image::Code(ValueType::Void));
  const int64_t fieldCount = context.program.header.blockCount[image::kFieldDefBlock];
  for (int64_t i = 1; i < fieldCount; ++i) {
    const image::DefRecord record = context.ReadFieldDef(i);
    const bool written = systemFields.Contains(record) == (kind == FieldKind::System);
    const int slots = written ? DeclareField(context, *fieldNode, record) : 0;
    if (kind == FieldKind::System ? slots == 3 : IsType(record.type, ValueType::Vector)) i += 3;
  }
}

}  // namespace

bool IsSystemField(const SolviContext& context, const image::DefRecord& record) {
  return SystemFields(context).Contains(record);
}

void WriteSystemFile(SolviContext& context) {
  StartFile(context, "Définition des variables systèmes (!DATASYS.QC)", "!DATASYS.QC");
  context.WriteLine("CodeSys " + std::to_string(context.program.header.codesysNumber) + ";");
  context.WriteLine();
  context.WriteLine("Var  // Variables systèmes");
  context.WriteLine();

  const size_t systemEnd = SlotEnd(context, context.endSysGlobals);
  for (size_t i = 1; i < systemEnd; ++i) {
    ExprNode* node = context.defIndex[i];
    if (!IsVariable(context, i)) continue;
    auto* definition = NodeAs<DefNode>(node);
    if (definition != nullptr && definition->flags != kDeclaredMark) {
      definition->Declare(context);
      context.WriteLine(";");
    }
    if (IsType(node->type, ValueType::Vector)) i += 2;
  }

  context.WriteLine();
  context.WriteLine("Function  // Fonctions systèmes");
  context.WriteLine();
  for (size_t i = image::kReservedSlotCount; i < systemEnd; ++i) {
    // Only the functions' own slots: a PFUNC system variable is declared in the Var section.
    if (!IsFunctionSlot(context, i)) continue;
    context.Write(
        NameView(context, context.functionList[image::CellAt(context.globalValues, i)].nameOffset));
    context.WriteLine(";");
  }

  context.WriteLine();
  context.WriteLine("Objdata  // Champs systèmes");
  context.WriteLine();
  WriteFieldDeclarations(context, FieldKind::System);
  context.CloseOutput();
}

void WriteGlobalsFile(SolviContext& context) {
  StartFile(context, "Définition des variables globales (!GLOBALS.QC)", "!GLOBALS.QC");
  context.WriteLine("var");
  context.WriteLine();

  const size_t slotCount = context.defIndex.size();
  for (size_t i = size_t{context.endSysFields} + 1; i < slotCount; ++i) {
    ExprNode* node = context.defIndex[i];
    if (!IsVariable(context, i)) continue;
    const bool isVector = IsType(node->type, ValueType::Vector);
    auto* definition = NodeAs<DefNode>(node);
    if (definition != nullptr && definition->flags != kDeclaredMark &&
        NameView(context, definition->name) != image::kImmediateName) {
      // A vector is marked as a system variable on its components: the flag of _y.
      uint8_t systemFlag = definition->flags;
      if (isVector && i + 1 < slotCount && context.defIndex[i + 1] != nullptr)
        systemFlag = context.defIndex[i + 1]->flags;

      definition->Declare(context);
      switch (static_cast<ValueType>(definition->type)) {
        case ValueType::String:
          if (image::CellAt(context.globalValues, i) != 0) {
            context.Write(" = \"");
            WriteLiteral(context, static_cast<int32_t>(image::CellAt(context.globalValues, i)));
            context.Write("\"");
          }
          break;
        case ValueType::Real:
          if (IsWrittenValue(image::RealAt(context.globalValues, i)))
            context.Write(" = " + FormatReal(context, image::RealAt(context.globalValues, i)));
          break;
        case ValueType::Vector:
          if (IsWrittenValue(image::RealAt(context.globalValues, i)) ||
              IsWrittenValue(image::RealAt(context.globalValues, i + 1)) ||
              IsWrittenValue(image::RealAt(context.globalValues, i + 2)))
            context.Write(" = " +
                          image::VectorLiteral(
                              FormatReal(context, image::RealAt(context.globalValues, i)),
                              FormatReal(context, image::RealAt(context.globalValues, i + 1)),
                              FormatReal(context, image::RealAt(context.globalValues, i + 2))));
          break;
        default:
          break;
      }
      if (systemFlag == image::kSystemFlag) context.Write("; system");
      context.WriteLine(";");
    }
    if (isVector) i += 2;
  }
  context.CloseOutput();
}

void WriteFieldsFile(SolviContext& context) {
  StartFile(context, "Définition des variables d'objet (!OBJDATA.QC)", "!OBJDATA.QC");
  context.WriteLine("objdata");
  context.WriteLine();

  WriteFieldDeclarations(context, FieldKind::User);
  context.CloseOutput();
}

}  // namespace solvi
