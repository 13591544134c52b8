/*
 * Decides whether two images hold the same program while setting aside slot numbers and string
 * offsets. CompareImages builds one ProgramModel per image over a single shared Dictionary, so a
 * name or constant value gets the same id in both. A Comparison then writes header, global, field
 * and function differences in that order. Each model indexes globals, fields and functions by raw
 * name, keeping duplicates in record order, so the k-th entry of a name in A pairs with the k-th
 * in B. Statements compare through SlotOperand, which turns a slot into a kind and a value that do
 * not depend on where the image placed it.
 */
#include "viewer/program_comparison.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "image/opcode.h"
#include "image/value_type.h"
#include "viewer/disassembly.h"
#include "viewer/listings.h"

namespace lenti {
namespace {

using image::ValueType;

// slotOperands_ holds one entry for each of the 65536 values a 16-bit operand can take, so any
// uint16_t slot indexes it without a bounds check.
constexpr size_t kSlotLimit = size_t{1} << 16;  // statement operands are 16-bit slots

// Identifiers shared by both images for names and constant values, so that operands
// compare as numbers.
class Dictionary {
 public:
  // emplace inserts only when the key is absent, and the new id is the map size before insertion,
  // so ids run 0, 1, 2 in first-seen order. For example "x" gives 0, "y" gives 1, and "x" again
  // gives 0. Because both models share one dictionary, equal keys from A and B get equal ids.
  int64_t Id(const std::string& key) {
    auto [at, added] = ids_.emplace(key, static_cast<int64_t>(ids_.size()));
    return at->second;
  }

 private:
  std::unordered_map<std::string, int64_t> ids_;
};

// An operand as it compares between images.
struct Operand {
  // Raw also marks a slotOperands_ entry not yet filled. Equality compares kind and value
  // together, so Frame 2 and Named 2 differ.
  enum Kind : uint8_t { Raw, Reserved, Frame, Named, Constant, Temporary, Outside };
  Kind kind = Raw;
  int64_t value = 0;
  bool operator==(const Operand&) const = default;
};

struct GlobalEntry {
  // The key joins type code, flags and the ValueKey with slashes. Two globals differ when their
  // keys differ, even if their display texts match.
  std::string key;      // type, flags and value as they compare
  std::string display;  // as the difference shows them
};

struct FieldEntry {
  uint8_t type;
  uint8_t flags;
  bool operator==(const FieldEntry&) const = default;
};

// What of one image the comparison reads, indexed by name.
class ProgramModel {
 public:
  // Functions are indexed from number 1 and fields from record 1, so record 0 of each block is
  // skipped. A name that occurs twice keeps both entries in record order, which is the order
  // ByName and Functions pair them in.
  ProgramModel(InspectedImage& image, Dictionary& dictionary)
      : image_(image), dictionary_(dictionary), slotOperands_(kSlotLimit) {
    for (size_t n = 1; n < image.FunctionCount(); ++n)
      functions_[image.RawText(image.Function(n).nameOffset)].push_back(n);
    for (int64_t i = 1; i < image.Count(image::kFieldDefBlock); ++i) {
      const image::DefRecord record = image.FieldDef(i);
      fields_[image.RawText(record.nameOffset)].push_back({record.type, record.flags});
    }
    CollectGlobals();
  }

  InspectedImage& image() { return image_; }
  const std::map<std::string, std::vector<GlobalEntry>>& globals() const { return globals_; }
  const std::map<std::string, std::vector<FieldEntry>>& fields() const { return fields_; }
  const std::map<std::string, std::vector<size_t>>& functions() const { return functions_; }

  // The value of a slot as it compares: reals by their bits, strings by their text, a
  // function number by the function's name, a field number by the field's name.
  std::string ValueKey(uint8_t type, size_t slot) {
    // Each kind gets its own prefix letter, so keys of different kinds never collide: a string
    // "12" gives "s12" and a plain 12 gives "n12". A PFunc or PObjData value that names no
    // function or field falls through to the "n" form. Reals take the default case, so they
    // compare by their 32-bit pattern.
    const uint32_t value = image_.SlotValue(slot);
    switch (type) {
      case image::Code(ValueType::String):
        return "s" + image_.RawText(static_cast<int32_t>(value));
      case image::Code(ValueType::Vector):
        // The three raw slot values are used, not formatted reals, so a vector compares by its
        // bits.
        return "v" + std::to_string(value) + "," + std::to_string(image_.SlotValue(slot + 1)) +
               "," + std::to_string(image_.SlotValue(slot + 2));
      case image::Code(ValueType::PFunc):
        if (std::optional<size_t> function = image_.FunctionNumbered(value))
          return "f" + image_.RawText(image_.Function(*function).nameOffset);
        break;
      case image::Code(ValueType::PObjData):
        if (std::optional<int32_t> field = image_.FieldNamed(value))
          return "o" + image_.RawText(*field);
        break;
      default:
        break;
    }
    return "n" + std::to_string(value);
  }

  // A statement operand that names a slot, seen from the function whose frame starts at
  // frameFirst and holds frameCount slots.
  Operand SlotOperand(uint16_t slot, int64_t frameFirst, int64_t frameCount,
                      std::unordered_map<uint16_t, int64_t>& temporaries) {
    // Checks run in a fixed order. Reserved slots come first. Frame slots come next, as a position
    // relative to the frame: with frameFirst 100 and frameCount 5, slot 102 gives Frame 2. Both
    // are checked before the cache because a frame position depends on the function, while cached
    // entries must not.
    if (slot < image::kReservedSlotCount) return {Operand::Reserved, slot};
    if (slot >= frameFirst && slot < frameFirst + frameCount)
      return {Operand::Frame, slot - frameFirst};
    Operand& known = slotOperands_[slot];
    if (known.kind != Operand::Raw) return known;
    if (const solvi::DefNode* definition = image_.Definition(slot)) {
      // A constant's key is its type code followed by its ValueKey, so the same bits under two
      // different types get two different ids.
      if (image_.IsConstant(*definition))
        known = {Operand::Constant, dictionary_.Id(std::to_string(definition->type) +
                                                   ValueKey(definition->type, slot))};
      else
        known = {Operand::Named, dictionary_.Id(image_.RawText(definition->name))};
      return known;
    }
    if (std::optional<int32_t> marker = image_.MarkerAt(slot)) {
      known = {Operand::Named, dictionary_.Id(image_.RawText(*marker))};
      return known;
    }
    // Slots past block 6 are neither cached nor counted as temporaries; they keep their own
    // number.
    if (slot >= image_.SlotCount()) return {Operand::Outside, slot};
    // Temporaries are numbered by first use in the function: the first unnamed slot met gets 0,
    // the next new one 1, and a slot met again keeps its number. The map is created per function
    // pair in Code, so A and B match when they use temporaries in the same order.
    auto [at, added] = temporaries.emplace(slot, static_cast<int64_t>(temporaries.size()));
    return {Operand::Temporary, at->second};
  }

 private:
  // Named definitions that no function's frame holds; a function's own slot and a field's
  // own slot are left to the functions and the fields.
  void CollectGlobals() {
    // This is a difference array over slots, with one extra entry so that an end equal to the last
    // index is still in range. A frame starting at 10 with 3 slots adds 1 at index 10 and
    // subtracts 1 at index 13. After the prefix sums below, slots 10 to 12 hold 1 and slot 13
    // holds 0, so a positive depth means some frame covers the slot.
    std::vector<int64_t> frameDepth(std::min(image_.SlotCount(), kSlotLimit) + 1, 0);
    for (size_t n = 1; n < image_.FunctionCount(); ++n) {
      const image::FunctionRecord& record = image_.Function(n);
      // Only defined functions with at least one slot and a non-negative start have frames.
      if (image_.IsExternal(n) || record.localSlotCount <= 0 || record.firstLocalSlot < 0) continue;
      const int64_t last = static_cast<int64_t>(frameDepth.size()) - 1;
      // first and end are clamped to the last index, so a frame reaching past block 6 or past
      // kSlotLimit cannot write outside frameDepth.
      const int64_t first = std::min<int64_t>(record.firstLocalSlot, last);
      const int64_t end = std::min<int64_t>(first + record.localSlotCount, last);
      ++frameDepth[static_cast<size_t>(first)];
      --frameDepth[static_cast<size_t>(end)];
    }
    for (size_t slot = 1; slot < frameDepth.size(); ++slot)
      frameDepth[slot] += frameDepth[slot - 1];

    for (int64_t i = 1; i < image_.Count(image::kGlobalDefBlock); ++i) {
      const image::DefRecord record = image_.GlobalDef(i);
      if (image_.IsMarker(record) || frameDepth[record.slot] > 0) continue;
      const std::string name = image_.RawText(record.nameOffset);
      // Anonymous constants are not globals; statements compare them by value through SlotOperand.
      if (name == image::kImmediateName) continue;
      const std::string value = ValueKey(record.type, record.slot);
      // A PFunc global whose value names a function of the same name is that function's own slot,
      // and Functions already compares it. The same holds for a PObjData global whose value names
      // a field of the same name.
      if (record.type == image::Code(ValueType::PFunc) && value == "f" + name) continue;
      if (record.type == image::Code(ValueType::PObjData) && value == "o" + name) continue;
      std::string display = TypeText(record.type);
      // Only the display text tells the system flag apart from other flags; the comparison itself
      // uses the key.
      if (record.flags == image::kSystemFlag)
        display += " système";
      else if (record.flags != 0)
        display += " drapeaux " + std::to_string(record.flags);
      display += " = " + image_.ValueText(record.type, record.slot);
      globals_[name].push_back(
          {std::to_string(record.type) + "/" + std::to_string(record.flags) + "/" + value,
           display});
    }
  }

  InspectedImage& image_;
  Dictionary& dictionary_;
  // Filled lazily by SlotOperand for named, constant and marker slots. These results do not depend
  // on the function, so one entry serves every statement.
  std::vector<Operand> slotOperands_;  // named slots and constants, found once
  std::map<std::string, std::vector<GlobalEntry>> globals_;
  std::map<std::string, std::vector<FieldEntry>> fields_;
  std::map<std::string, std::vector<size_t>> functions_;
};

// Writes the differences and counts them.
class Comparison {
 public:
  Comparison(ProgramModel& a, ProgramModel& b, platform::Console& out) : a_(a), b_(b), out_(out) {}

  // Every difference goes through here and is counted once. The detail lines of a function are
  // written straight to out_, so a function with several differing aspects counts as one
  // difference.
  void Line(const std::string& text) {
    out_.WriteLine(text);
    ++differences_;
  }
  size_t differences() const { return differences_; }

  void Header() {
    // Only the CODESYS number and the field slot count per object are compared from the header.
    const image::ImageHeader& ha = a_.image().Header();
    const image::ImageHeader& hb = b_.image().Header();
    if (ha.codesysNumber != hb.codesysNumber)
      Line("CODESYS : " + std::to_string(ha.codesysNumber) + " dans A, " +
           std::to_string(hb.codesysNumber) + " dans B");
    if (ha.fieldSlotCount != hb.fieldSlotCount)
      Line("Emplacements de champ par objet : " + std::to_string(ha.fieldSlotCount) + " dans A, " +
           std::to_string(hb.fieldSlotCount) + " dans B");
  }

  void Globals() {
    ByName(
        a_.globals(), b_.globals(),
        [&](const std::string& name, const GlobalEntry& entry, const char* side) {
          Line("Globale seulement dans " + std::string(side) + " : " + name + " " + entry.display);
        },
        [&](const std::string& name, const GlobalEntry& ea, const GlobalEntry& eb) {
          if (ea.key != eb.key)
            Line("Globale " + name + " : " + ea.display + " dans A, " + eb.display + " dans B");
        });
  }

  void Fields() {
    // The description shows the type and, for the system flag alone, the word "système". Equality
    // still compares the whole flags byte.
    auto describe = [](const FieldEntry& field) {
      std::string text = TypeText(field.type);
      if (field.flags == image::kSystemFlag) text += " système";
      return text;
    };
    ByName(
        a_.fields(), b_.fields(),
        [&](const std::string& name, const FieldEntry& field, const char* side) {
          Line("Champ seulement dans " + std::string(side) + " : " + name + " " + describe(field));
        },
        [&](const std::string& name, const FieldEntry& fa, const FieldEntry& fb) {
          if (!(fa == fb))
            Line("Champ " + name + " : " + describe(fa) + " dans A, " + describe(fb) + " dans B");
        });
  }

  // Functions in the order of A's numbers, then those only in B in the order of B's.
  void Functions() {
    // For each name, the i-th A function is paired with the i-th B function of that name, or with
    // 0 when B has fewer. Function numbers start at 1, so 0 never names a real partner.
    std::vector<std::pair<size_t, size_t>> pairs;  // A number (or 0), B number (or 0)
    std::map<size_t, size_t> bOnly;
    for (const auto& [name, numbers] : a_.functions()) {
      auto other = b_.functions().find(name);
      // For example, A has "f" as 3 and 7 and B has "f" as 5. This gives the pairs (3,5) and
      // (7,0), and 7 is reported as only in A.
      const size_t paired = other == b_.functions().end() ? 0 : other->second.size();
      for (size_t i = 0; i < numbers.size(); ++i)
        pairs.push_back({numbers[i], i < paired ? other->second[i] : 0});
    }
    for (const auto& [name, numbers] : b_.functions()) {
      auto other = a_.functions().find(name);
      const size_t paired = other == a_.functions().end() ? 0 : other->second.size();
      // B's functions beyond A's count for the same name. Keying the map by number writes them in
      // B's order.
      for (size_t i = paired; i < numbers.size(); ++i) bOnly[numbers[i]] = numbers[i];
    }
    // Pairs sort by A's number first, so output follows A's function order.
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [na, nb] : pairs) {
      if (nb == 0)
        Line("Fonction seulement dans A : " + Title(a_.image(), na));
      else
        Function(na, nb);
    }
    for (const auto& [nb, unused] : bOnly)
      Line("Fonction seulement dans B : " + Title(b_.image(), nb));
  }

 private:
  static std::string Title(InspectedImage& image, size_t n) {
    return image.FunctionName(n) + " (" + image.Name(image.Function(n).sourceFileOffset) + ")";
  }

  // Calls onlyIn for every entry of a name that the other side lacks, and same for the
  // entries of a name that both have, paired in record order.
  template <typename Entry, typename OnlyIn, typename Same>
  static void ByName(const std::map<std::string, std::vector<Entry>>& a,
                     const std::map<std::string, std::vector<Entry>>& b, OnlyIn onlyIn, Same same) {
    // This is a merge walk over two maps already sorted by name. The side with the smaller name is
    // reported as alone; equal names are paired index by index, and each side's extra entries are
    // reported as only in that side.
    auto ia = a.begin();
    auto ib = b.begin();
    while (ia != a.end() || ib != b.end()) {
      if (ib == b.end() || (ia != a.end() && ia->first < ib->first)) {
        for (const Entry& entry : ia->second) onlyIn(ia->first, entry, "A");
        ++ia;
      } else if (ia == a.end() || ib->first < ia->first) {
        for (const Entry& entry : ib->second) onlyIn(ib->first, entry, "B");
        ++ib;
      } else {
        const size_t common = std::min(ia->second.size(), ib->second.size());
        for (size_t i = 0; i < common; ++i) same(ia->first, ia->second[i], ib->second[i]);
        for (size_t i = common; i < ia->second.size(); ++i) onlyIn(ia->first, ia->second[i], "A");
        for (size_t i = common; i < ib->second.size(); ++i) onlyIn(ib->first, ib->second[i], "B");
        ++ia;
        ++ib;
      }
    }
  }

  // The named slots of a frame in frame order, as they compare and as they show.
  static std::vector<std::string> FrameSlots(InspectedImage& image, size_t n) {
    std::vector<std::string> slots;
    const image::FunctionRecord& record = image.Function(n);
    // A negative slot count counts as 0, the start is raised to 0, and the end is cut at block 6.
    // Slots without a definition are skipped, so only named slots enter, each as its name and
    // type.
    const int64_t first = record.firstLocalSlot;
    const int64_t end = std::min<int64_t>(first + std::max(record.localSlotCount, 0),
                                          static_cast<int64_t>(image.SlotCount()));
    for (int64_t slot = std::max<int64_t>(first, 0); slot < end; ++slot)
      if (const solvi::DefNode* definition = image.Definition(static_cast<size_t>(slot)))
        slots.push_back(image.Name(definition->name) + " " + TypeText(definition->type));
    return slots;
  }

  static std::string Joined(const std::vector<std::string>& items) {
    // "-" stands for an empty frame.
    if (items.empty()) return "-";
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
  }

  void Function(size_t na, size_t nb) {
    InspectedImage& ia = a_.image();
    InspectedImage& ib = b_.image();
    // Details are collected first. The function's title is written, and counted once through Line,
    // only when some detail differs.
    std::vector<std::string> lines;
    auto differ = [&lines](const std::string& what, const std::string& va, const std::string& vb) {
      if (va != vb) lines.push_back("  " + what + " : " + va + " dans A, " + vb + " dans B");
    };
    const image::FunctionRecord& ra = ia.Function(na);
    const image::FunctionRecord& rb = ib.Function(nb);
    auto kind = [](InspectedImage& image, size_t n) {
      // An external function shows its firstStatement as its external number, so two externals
      // with different numbers differ in kind.
      return image.IsExternal(n) ? "externe " + std::to_string(image.Function(n).firstStatement)
                                 : std::string("définie");
    };
    differ("sorte", kind(ia, na), kind(ib, nb));
    differ("fichier source", ia.Name(ra.sourceFileOffset), ib.Name(rb.sourceFileOffset));
    differ("paramètres", ParametersText(ia, na), ParametersText(ib, nb));
    // Frames and statements are compared only when both functions are defined; externals have no
    // body to compare.
    if (!ia.IsExternal(na) && !ib.IsExternal(nb)) {
      differ("cadre", Joined(FrameSlots(ia, na)), Joined(FrameSlots(ib, nb)));
      differ("taille du cadre", std::to_string(ra.localSlotCount),
             std::to_string(rb.localSlotCount));
      Code(na, nb, lines);
    }
    if (lines.empty()) return;
    Line("Fonction " + Title(ia, na) + " :");
    for (const std::string& line : lines) out_.WriteLine(line);
  }

  // The statements, one by one, up to the first that differs.
  void Code(size_t na, size_t nb, std::vector<std::string>& lines) {
    const FunctionCode ca = CodeOf(a_.image(), na);
    const FunctionCode cb = CodeOf(b_.image(), nb);
    // A different count is reported, and the scan below still looks for the first differing
    // statement within the common length.
    if (ca.statements.size() != cb.statements.size())
      lines.push_back("  instructions : " + std::to_string(ca.statements.size()) + " dans A, " +
                      std::to_string(cb.statements.size()) + " dans B");
    const image::FunctionRecord& ra = a_.image().Function(na);
    const image::FunctionRecord& rb = b_.image().Function(nb);
    // Fresh temporary maps for each function pair start temporary numbering at 0 in both A and B.
    std::unordered_map<uint16_t, int64_t> ta, tb;
    const size_t common = std::min(ca.statements.size(), cb.statements.size());
    size_t at = 0;
    while (at < common && Same(ca.statements[at], ra, ta, a_, cb.statements[at], rb, tb, b_)) ++at;
    // When the common part matches but the counts differ, the first difference sits at index
    // common. Shown then prints the end of function for the shorter side.
    if (at == common && ca.statements.size() == cb.statements.size()) return;
    lines.push_back("  première différence à la position +" + std::to_string(at) + " :");
    lines.push_back(Shown("A", a_.image(), ca, at));
    lines.push_back(Shown("B", b_.image(), cb, at));
  }

  static std::string Shown(const char* side, InspectedImage& image, const FunctionCode& code,
                           size_t at) {
    // An index past the function's last statement means this side has already ended.
    if (at >= code.statements.size()) return "  " + std::string(side) + "  (fin de la fonction)";
    return "  " + std::string(side) +
           StatementLine(image, code.first + static_cast<int64_t>(at), code.statements[at],
                         PositionWidth(image));
  }

  static std::array<Operand, 3> Operands(const image::StatementRecord& statement,
                                         const image::FunctionRecord& function,
                                         std::unordered_map<uint16_t, int64_t>& temporaries,
                                         ProgramModel& model) {
    const OperandRoles roles = RolesOf(statement.op);
    const OperandKind kinds[3] = {roles.a, roles.b, roles.c};
    const uint16_t values[3] = {statement.a, statement.b, statement.c};
    std::array<Operand, 3> operands;
    for (int i = 0; i < 3; ++i) {
      // Only operands whose role is Slot and whose value is not 0 are mapped. Slot 0 and every
      // other operand role compare as their raw 16-bit value.
      if (kinds[i] == OperandKind::Slot && values[i] != 0)
        operands[i] = model.SlotOperand(values[i], function.firstLocalSlot, function.localSlotCount,
                                        temporaries);
      else
        operands[i] = {Operand::Raw, values[i]};
    }
    return operands;
  }

  static bool Same(const image::StatementRecord& sa, const image::FunctionRecord& fa,
                   std::unordered_map<uint16_t, int64_t>& ta, ProgramModel& ma,
                   const image::StatementRecord& sb, const image::FunctionRecord& fb,
                   std::unordered_map<uint16_t, int64_t>& tb, ProgramModel& mb) {
    // Operands are built only when the opcodes match. Each side numbers temporaries in its own
    // map, so the unspecified order in which the two sides of == are evaluated does not change the
    // result.
    if (sa.op != sb.op) return false;
    return Operands(sa, fa, ta, ma) == Operands(sb, fb, tb, mb);
  }

  ProgramModel& a_;
  ProgramModel& b_;
  platform::Console& out_;
  size_t differences_ = 0;
};

}  // namespace

bool CompareImages(InspectedImage& a, InspectedImage& b, platform::Console& out) {
  // One dictionary for both models is what lets names and constants compare as equal ids across
  // the two images.
  Dictionary dictionary;
  ProgramModel ma(a, dictionary);
  ProgramModel mb(b, dictionary);
  Comparison comparison(ma, mb, out);
  // The call order sets the order of sections in the output.
  comparison.Header();
  comparison.Globals();
  comparison.Fields();
  comparison.Functions();
  // The result is true only when no difference line was written.
  if (comparison.differences() == 0) {
    out.WriteLine("Même programme.");
    return true;
  }
  out.WriteLine("Programmes différents.");
  return false;
}

}  // namespace lenti
