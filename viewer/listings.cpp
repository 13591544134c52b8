/*
 * Builds the text listings of one image: a summary, the global definitions, the field definitions
 * and the functions, each written as a table or as lines to a console. The small text pieces here
 * (flags, types, block contents, marker kinds, parameters and frames) and the slot classification
 * are also used by the JSON listing, so both listings show the same values. Rows are numbered from
 * 1, and record 0 of each block and function 0 stay out of both the rows and the counts.
 */
#include "viewer/listings.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "image/function_parameters.h"
#include "image/value_type.h"
#include "viewer/text_table.h"

namespace lenti {
namespace {

using image::ValueType;

std::string MarkerLine(InspectedImage& image, const std::string& what, uint16_t slot) {
  // Slot 0 means there is no marker. Otherwise the line shows the slot, with the marker's name in
  // parentheses when one is found.
  if (slot == 0) return what + " : aucun marqueur";
  std::string line = what + " : emplacement " + std::to_string(slot);
  if (std::optional<int32_t> name = image.MarkerAt(slot)) line += " (" + image.Name(*name) + ")";
  return line;
}

}  // namespace

std::string FlagsText(const InspectedImage& image, const image::DefRecord& record) {
  // The marker test comes first, so a marker record reads "marqueur" whatever its flags. Any other
  // combination of flags shows in hex; for example, 5 gives "0x05".
  if (image.IsMarker(record)) return "marqueur";
  if (record.flags == 0) return "-";
  if (record.flags == image::kSystemFlag) return "système";
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", record.flags);
  return text;
}

std::string BlockContents(int block) {
  switch (block) {
    case image::kStatementBlock:
      return "instructions";
    case image::kGlobalDefBlock:
      return "définitions globales";
    case image::kFieldDefBlock:
      return "définitions de champs";
    case image::kFunctionBlock:
      return "fonctions";
    case image::kStringBlock:
      return "chaînes";
    // Every block number not listed above maps to the global values.
    default:
      return "valeurs globales";
  }
}

std::string MarkerKind(const InspectedImage& image, const image::DefRecord& record) {
  if (record.slot == image.EndSysGlobals()) return "fin des globales système";
  if (record.slot == image.EndSysFields()) return "fin des champs système";
  // The result is empty when the record's slot matches neither end marker.
  return {};
}

// Classifies every global slot in order. Reserved slots come first, then a slot with a definition
// counts as a constant or as named. A slot within the two that follow a vector definition counts
// with that vector, unless it has its own definition. Then come marker slots, and whatever is left
// is a temporary.
SlotKinds CountSlotKinds(InspectedImage& image) {
  SlotKinds kinds;
  size_t vectorEnd = 0;
  size_t* vectorKind = nullptr;
  for (size_t slot = 0; slot < image.SlotCount(); ++slot) {
    if (slot < image::kReservedSlotCount) {
      ++kinds.reserved;
    } else if (const solvi::DefNode* definition = image.Definition(slot)) {
      size_t* kind = image.IsConstant(*definition) ? &kinds.constants : &kinds.named;
      ++*kind;
      if (definition->type == image::Code(ValueType::Vector)) {
        // vectorEnd covers the vector's own slot and the next two; for example, a vector defined
        // at slot 20 adds slots 21 and 22 to its kind. vectorKind is set together with it, so it
        // is never null when slot < vectorEnd.
        vectorEnd = slot + 3;
        vectorKind = kind;
      }
    } else if (slot < vectorEnd) {
      ++*vectorKind;
    } else if (image.MarkerAt(slot)) {
      ++kinds.markers;
    } else {
      ++kinds.temporaries;
    }
  }
  return kinds;
}

std::string TypeText(uint8_t type) {
  // An unknown type code shows as "?" and its number; for example, 200 gives "?200".
  if (!image::IsValidType(type)) return "?" + std::to_string(type);
  return std::string(image::TypeName(type));
}

std::optional<std::vector<Parameter>> ParametersOf(InspectedImage& image, size_t function) {
  const image::FunctionRecord& record = image.Function(function);
  // A count below 0 or above kMaxParameters gives nullopt, which the callers show as an invalid
  // count or as null.
  if (record.paramCount < 0 || record.paramCount > image::kMaxParameters) return std::nullopt;
  std::vector<Parameter> parameters;
  int64_t slot = record.firstLocalSlot;
  for (int i = 0; i < record.paramCount; ++i) {
    const int size = record.paramSizes[static_cast<size_t>(i)];
    std::string name;
    // An external function has no local slots to name its parameters, so each name comes from the
    // parameter's size: the three-slot name for size 3 and the one-slot name otherwise.
    if (image.IsExternal(function)) {
      name = size == 3 ? image::kThreeSlotParameterName : image::kOneSlotParameterName;
    } else {
      // A defined function's parameters sit in consecutive local slots starting at firstLocalSlot,
      // each one advancing by its size; for example, slot 30 with sizes 3 and 1 names them from
      // slots 30 and 33. A negative slot, or a slot with no definition, gives "?".
      const solvi::DefNode* definition =
          slot >= 0 ? image.Definition(static_cast<size_t>(slot)) : nullptr;
      name = definition != nullptr ? image.Name(definition->name) : "?";
    }
    parameters.push_back({name, size});
    slot += size;
  }
  return parameters;
}

std::string ParametersText(InspectedImage& image, size_t function) {
  const std::optional<std::vector<Parameter>> parameters = ParametersOf(image, function);
  if (!parameters)
    return "nombre invalide : " + std::to_string(image.Function(function).paramCount);
  // A valid count of zero reads "-", so it is not confused with the invalid-count text.
  if (parameters->empty()) return "-";
  std::string text;
  for (const Parameter& parameter : *parameters) {
    if (!text.empty()) text += ", ";
    text += parameter.name + " (" + std::to_string(parameter.size) + ")";
  }
  return text;
}

std::string FrameText(const InspectedImage& image, size_t function) {
  const image::FunctionRecord& record = image.Function(function);
  if (image.IsExternal(function) || record.localSlotCount == 0) return "-";
  const int64_t first = record.firstLocalSlot;
  // The last slot is first plus count minus 1, computed in 64 bits; for example, first 30 and 4
  // slots give "30-33 (4)", and a single slot gives "30 (1)".
  const int64_t last = first + int64_t{record.localSlotCount} - 1;
  const std::string range =
      last == first ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
  return range + " (" + std::to_string(record.localSlotCount) + ")";
}

void WriteSummary(InspectedImage& image, platform::Console& out) {
  const image::ImageHeader& header = image.Header();
  out.WriteLine("Image : " + image.Path());
  out.WriteLine("Taille : " + std::to_string(image.FileSize()) + " octets");
  out.WriteLine("Version : " + std::to_string(header.version));
  out.WriteLine("CODESYS : " + std::to_string(header.codesysNumber));
  out.WriteLine("Emplacements de champ par objet : " + std::to_string(header.fieldSlotCount));
  out.WriteLine();

  TextTable blocks({Align::Right, Align::Left, Align::Right, Align::Right, Align::Right});
  blocks.AddRow({"Bloc", "Contenu", "Position", "Enregistrements", "Octets"});
  for (int n = 1; n <= image::kBlockCount; ++n) {
    const int64_t count = header.blockCount[n];
    blocks.AddRow({std::to_string(n), BlockContents(n), std::to_string(header.blockOffset[n]),
                   std::to_string(count), std::to_string(count * image::BlockElementSize(n))});
  }
  blocks.Write(out);
  out.WriteLine();

  size_t external = 0;
  for (size_t n = 1; n < image.FunctionCount(); ++n)
    if (image.IsExternal(n)) ++external;
  // Function 0 is not counted, with a guard so that an empty function table gives 0 and not a
  // wrapped-around size_t.
  const size_t functions = image.FunctionCount() > 0 ? image.FunctionCount() - 1 : 0;
  out.WriteLine("Fonctions : " + std::to_string(functions) +
                " (définies : " + std::to_string(functions - external) +
                ", externes : " + std::to_string(external) + ")");
  const SlotKinds kinds = CountSlotKinds(image);
  out.WriteLine("Emplacements globaux : " + std::to_string(image.SlotCount()) + " (réservés : " +
                std::to_string(kinds.reserved) + ", nommés : " + std::to_string(kinds.named) +
                ", constantes : " + std::to_string(kinds.constants) +
                ", marqueurs : " + std::to_string(kinds.markers) +
                ", temporaires : " + std::to_string(kinds.temporaries) + ")");
  out.WriteLine(MarkerLine(image, "Fin des globales système", image.EndSysGlobals()));
  out.WriteLine(MarkerLine(image, "Fin des champs système", image.EndSysFields()));
  out.WriteLine(
      "Contrôles : blocs dans le fichier, emplacements des définitions, textes dans le bloc "
      "des chaînes : conformes");
}

void WriteGlobals(InspectedImage& image, platform::Console& out) {
  const int64_t count = image.Count(image::kGlobalDefBlock);
  // Record 0 is left out of the count, and the guard makes a block of 0 or 1 records show 0.
  out.WriteLine("Définitions globales : " + std::to_string(count > 1 ? count - 1 : 0));
  TextTable table({Align::Right, Align::Right, Align::Left, Align::Left, Align::Left, Align::Left});
  table.AddRow({"Enr.", "Empl.", "Type", "Drapeaux", "Nom", "Valeur"});
  for (int64_t i = 1; i < count; ++i) {
    const image::DefRecord record = image.GlobalDef(i);
    std::string value;
    if (image.IsMarker(record)) {
      value = MarkerKind(image, record);
    } else {
      value = image.ValueText(record.type, record.slot);
    }
    table.AddRow({std::to_string(i), std::to_string(record.slot), TypeText(record.type),
                  FlagsText(image, record), image.Name(record.nameOffset), value});
  }
  table.Write(out);
}

void WriteFields(InspectedImage& image, platform::Console& out) {
  const int64_t count = image.Count(image::kFieldDefBlock);
  out.WriteLine(
      "Définitions de champs : " + std::to_string(count > 1 ? count - 1 : 0) +
      " (emplacements de champ par objet : " + std::to_string(image.Header().fieldSlotCount) + ")");
  TextTable table({Align::Right, Align::Right, Align::Left, Align::Left, Align::Left});
  table.AddRow({"Enr.", "Champ", "Type", "Drapeaux", "Nom"});
  for (int64_t i = 1; i < count; ++i) {
    const image::DefRecord record = image.FieldDef(i);
    table.AddRow({std::to_string(i), std::to_string(record.slot), TypeText(record.type),
                  FlagsText(image, record), image.Name(record.nameOffset)});
  }
  table.Write(out);
}

void WriteFunctions(InspectedImage& image, platform::Console& out) {
  const size_t count = image.FunctionCount();
  out.WriteLine("Fonctions : " + std::to_string(count > 0 ? count - 1 : 0));
  TextTable table({Align::Right, Align::Left, Align::Left, Align::Left, Align::Left, Align::Left});
  table.AddRow({"N°", "Nom", "Fichier", "Début", "Cadre", "Paramètres"});
  for (size_t n = 1; n < count; ++n) {
    const image::FunctionRecord& record = image.Function(n);
    // For an external function, firstStatement holds the external number, so it is shown after
    // "externe" instead of as a position.
    const std::string start = image.IsExternal(n)
                                  ? "externe " + std::to_string(record.firstStatement)
                                  : std::to_string(record.firstStatement);
    table.AddRow({std::to_string(n), image.FunctionName(n), image.Name(record.sourceFileOffset),
                  start, FrameText(image, n), ParametersText(image, n)});
  }
  table.Write(out);
}

}  // namespace lenti
