/*
 * Builds the JSON listing of one image. WriteJson gathers one member per requested part, and each
 * part is built by a helper reading the header, the definition records, the function records or
 * the statements of CodeOf. Every helper returns text that is already JSON, made with JsonString,
 * JsonNumber, JsonObject and JsonArray, so callers only join pieces and never escape a value
 * twice. Array parts go through Lines, which puts each element on its own line so that scripts can
 * also read the output line by line. Globals, Fields and Functions start counting at 1, so record
 * 0 and function 0 are never listed.
 */
#include "viewer/json_listings.h"

#include <optional>
#include <string>

#include "viewer/disassembly.h"
#include "viewer/json_text.h"
#include "viewer/listings.h"

namespace lenti {
namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

// "[", then one element per line after the indent, then "]" on a line of its own after the
// closing indent.
std::string Lines(const std::vector<std::string>& elements, const std::string& indent = "  ",
                  const std::string& closingIndent = "") {
  // An empty list stays "[]" on its key's line instead of a bracket followed by a lone closing
  // line.
  if (elements.empty()) return "[]";
  std::string json = "[";
  // The first element gets only a newline and each later one a comma and a newline, so there is
  // never a trailing comma; for example, elements x and y give "[\n  x,\n  y\n]".
  for (size_t i = 0; i < elements.size(); ++i)
    json += (i == 0 ? "\n" : ",\n") + indent + elements[i];
  return json + "\n" + closingIndent + "]";
}

// The JSON null literal, used as an already-encoded value wherever a member has nothing to show.
const std::string kNull = "null";

// Slot 0 means there is no marker and gives null; any other slot gives an object whose name is
// null when MarkerAt finds no name for that slot.
std::string MarkerJson(InspectedImage& image, uint16_t slot) {
  if (slot == 0) return kNull;
  std::optional<int32_t> name = image.MarkerAt(slot);
  return JsonObject(
      {{"slot", JsonNumber(slot)}, {"name", name ? JsonString(image.Name(*name)) : kNull}});
}

std::string Summary(InspectedImage& image) {
  const image::ImageHeader& header = image.Header();
  std::vector<std::string> blocks;
  // Blocks are numbered from 1 and index the header arrays directly. The byte size is the record
  // count times that block's element size; for example, 10 records of 8 bytes give 80.
  for (int n = 1; n <= image::kBlockCount; ++n) {
    const int64_t count = header.blockCount[n];
    blocks.push_back(JsonObject({{"block", JsonNumber(n)},
                                 {"contents", JsonString(BlockContents(n))},
                                 {"offset", JsonNumber(header.blockOffset[n])},
                                 {"count", JsonNumber(count)},
                                 {"bytes", JsonNumber(count * image::BlockElementSize(n))}}));
  }
  // External functions are counted over the same range as the total, functions 1 and up, so the
  // defined count cannot go negative.
  int64_t external = 0;
  for (size_t n = 1; n < image.FunctionCount(); ++n)
    if (image.IsExternal(n)) ++external;
  // Function 0 is not counted, so the total is one less than FunctionCount, with a guard so that
  // an empty function table gives 0 and not -1.
  const int64_t functions =
      image.FunctionCount() > 0 ? static_cast<int64_t>(image.FunctionCount()) - 1 : 0;
  const SlotKinds kinds = CountSlotKinds(image);
  return JsonObject({
      {"size", JsonNumber(static_cast<int64_t>(image.FileSize()))},
      {"version", JsonNumber(header.version)},
      {"codesys", JsonNumber(header.codesysNumber)},
      {"fieldSlotCount", JsonNumber(header.fieldSlotCount)},
      {"blocks", JsonArray(blocks)},
      {"functions", JsonObject({{"total", JsonNumber(functions)},
                                {"defined", JsonNumber(functions - external)},
                                {"external", JsonNumber(external)}})},
      {"slots", JsonObject({{"total", JsonNumber(static_cast<int64_t>(image.SlotCount()))},
                            {"reserved", JsonNumber(static_cast<int64_t>(kinds.reserved))},
                            {"named", JsonNumber(static_cast<int64_t>(kinds.named))},
                            {"constants", JsonNumber(static_cast<int64_t>(kinds.constants))},
                            {"markers", JsonNumber(static_cast<int64_t>(kinds.markers))},
                            {"temporaries", JsonNumber(static_cast<int64_t>(kinds.temporaries))}})},
      {"endSysGlobals", MarkerJson(image, image.EndSysGlobals())},
      {"endSysFields", MarkerJson(image, image.EndSysFields())},
  });
}

std::vector<std::string> Globals(InspectedImage& image) {
  std::vector<std::string> records;
  // Record 0 is skipped and the loop stops below Count, so a block of 0 or 1 records yields an
  // empty list.
  for (int64_t i = 1; i < image.Count(image::kGlobalDefBlock); ++i) {
    const image::DefRecord record = image.GlobalDef(i);
    // A marker record shows the MarkerKind text as its value instead of a typed slot value; "raw"
    // still holds the slot's stored value in every case.
    const bool marker = image.IsMarker(record);
    records.push_back(JsonObject({
        {"record", JsonNumber(i)},
        {"slot", JsonNumber(record.slot)},
        {"type", JsonString(TypeText(record.type))},
        {"flags", JsonNumber(record.flags)},
        {"flagsText", JsonString(FlagsText(image, record))},
        {"name", JsonString(image.Name(record.nameOffset))},
        {"value", JsonString(marker ? MarkerKind(image, record)
                                    : image.ValueText(record.type, record.slot))},
        {"raw", JsonNumber(image.SlotValue(record.slot))},
    }));
  }
  return records;
}

std::vector<std::string> Fields(InspectedImage& image) {
  std::vector<std::string> records;
  // These are the same columns as globals, except that the slot is a field slot and there is no
  // value.
  for (int64_t i = 1; i < image.Count(image::kFieldDefBlock); ++i) {
    const image::DefRecord record = image.FieldDef(i);
    records.push_back(JsonObject({
        {"record", JsonNumber(i)},
        {"fieldSlot", JsonNumber(record.slot)},
        {"type", JsonString(TypeText(record.type))},
        {"flags", JsonNumber(record.flags)},
        {"flagsText", JsonString(FlagsText(image, record))},
        {"name", JsonString(image.Name(record.nameOffset))},
    }));
  }
  return records;
}

// The members that name a function: number, name, file, and where its code is.
Members FunctionMembers(InspectedImage& image, size_t n) {
  const image::FunctionRecord& record = image.Function(n);
  const bool external = image.IsExternal(n);
  // For an external function, firstStatement holds the external number. It therefore goes under
  // "external" and "firstStatement" is null; a defined function gets the reverse.
  return {
      {"number", JsonNumber(static_cast<int64_t>(n))},
      {"name", JsonString(image.FunctionName(n))},
      {"file", JsonString(image.Name(record.sourceFileOffset))},
      {"external", external ? JsonNumber(record.firstStatement) : kNull},
      {"firstStatement", external ? kNull : JsonNumber(record.firstStatement)},
  };
}

std::vector<std::string> Functions(InspectedImage& image) {
  std::vector<std::string> functions;
  for (size_t n = 1; n < image.FunctionCount(); ++n) {
    const image::FunctionRecord& record = image.Function(n);
    Members members = FunctionMembers(image, n);
    members.push_back({"firstLocalSlot", JsonNumber(record.firstLocalSlot)});
    members.push_back({"localSlotCount", JsonNumber(record.localSlotCount)});
    std::string parameters = kNull;
    // The parameters are null when ParametersOf rejects the record's count. Otherwise they form an
    // array of name and slot-size pairs.
    if (std::optional<std::vector<Parameter>> list = ParametersOf(image, n)) {
      std::vector<std::string> items;
      for (const Parameter& parameter : *list)
        items.push_back(JsonObject(
            {{"name", JsonString(parameter.name)}, {"size", JsonNumber(parameter.size)}}));
      parameters = JsonArray(items);
    }
    members.push_back({"parameters", parameters});
    functions.push_back(JsonObject(members));
  }
  return functions;
}

std::vector<std::string> Code(InspectedImage& image, const std::vector<size_t>& numbers) {
  std::vector<std::string> functions;
  for (size_t n : numbers) {
    Members members = FunctionMembers(image, n);
    std::vector<std::string> statements;
    bool ended = false;
    // An external function has no statements, so it gets an empty array and ended stays false.
    if (!image.IsExternal(n)) {
      const FunctionCode code = CodeOf(image, n);
      ended = code.ended;
      for (size_t i = 0; i < code.statements.size(); ++i) {
        const image::StatementRecord& statement = code.statements[i];
        // CodeOf returns the statements starting at code.first, so the position is first plus the
        // index; for example, with first 40, the third statement is at 42.
        const int64_t position = code.first + static_cast<int64_t>(i);
        std::vector<std::string> operands;
        // The operand texts are the ones the text line shows. The raw op, a, b and c follow them,
        // so scripts get both readings.
        for (const std::string& text : OperandTexts(image, position, statement))
          operands.push_back(JsonString(text));
        statements.push_back(JsonObject({{"position", JsonNumber(position)},
                                         {"opcode", JsonString(OpcodeText(statement.op))},
                                         {"operands", JsonArray(operands)},
                                         {"op", JsonNumber(statement.op)},
                                         {"a", JsonNumber(statement.a)},
                                         {"b", JsonNumber(statement.b)},
                                         {"c", JsonNumber(statement.c)}}));
      }
    }
    // These are literal JSON booleans, added as values that are already encoded.
    members.push_back({"ended", ended ? "true" : "false"});
    // The statements sit one level deeper than the functions: four spaces before each element and
    // two before the closing bracket. This lines them up inside a function element, which the
    // outer Lines indents by two.
    members.push_back({"statements", Lines(statements, "    ", "  ")});
    functions.push_back(JsonObject(members));
  }
  return functions;
}

}  // namespace

void WriteJson(InspectedImage& image, const JsonParts& parts, platform::Console& out) {
  // "image" always comes first, and the other members follow in this fixed order whatever the
  // order of the options. Each top-level member starts on its own line, and the whole object is
  // written with a single WriteLine.
  Members members = {{"image", JsonString(image.Path())}};
  if (parts.summary) members.push_back({"summary", Summary(image)});
  if (parts.globals) members.push_back({"globals", Lines(Globals(image))});
  if (parts.fields) members.push_back({"fields", Lines(Fields(image))});
  if (parts.functions) members.push_back({"functions", Lines(Functions(image))});
  if (parts.code) members.push_back({"code", Lines(Code(image, parts.codeFunctions))});
  std::string json = "{";
  for (size_t i = 0; i < members.size(); ++i)
    json += (i == 0 ? "\n" : ",\n") + JsonString(members[i].first) + ": " + members[i].second;
  out.WriteLine(json + "\n}");
}

}  // namespace lenti
