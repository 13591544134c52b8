/*
 * Builds the context's boolean literal set in two passes: it first collects each Real global whose
 * name and raw bits match FALSE with 0 or TRUE with 1, then walks every statement of the image and
 * drops any slot that one writes.
 */
#include "decompiler/boolean_globals.h"

#include <cstdint>

#include "decompiler/solvi_context.h"
#include "decompiler/text_render.h"
#include "image/opcode.h"
#include "image/records.h"
#include "image/value_type.h"

namespace solvi {
namespace {

constexpr uint32_t kZeroBits = 0x00000000u;
constexpr uint32_t kOneBits = 0x3F800000u;  // the float 1

// The slot that a statement writes as its result, or 0.
uint16_t WrittenSlot(const image::StatementRecord& s) {
  const image::OperandRoles roles = image::RolesOf(s.op);
  if (roles.b == image::OperandRole::Written) return s.b;  // plain stores
  if (roles.c == image::OperandRole::Written) return s.c;
  return 0;
}

}  // namespace

void FindBooleanLiterals(SolviContext& context) {
  // Cleared first, so a second run keeps no slots from the last one.
  context.booleanLiteralSlots.clear();
  for (size_t slot = 0; slot < context.defIndex.size(); ++slot) {
    const auto* node = NodeAs<const DefNode>(context.defIndex[slot]);
    if (node == nullptr || !node->HasType(image::ValueType::Real)) continue;
    const uint32_t value = context.globalValues[slot];
    // Bits are compared, not floats: a -0 global (0x80000000) named FALSE is not taken.
    if ((value == kZeroBits && TextEquals(context, node->name, "FALSE")) ||
        (value == kOneBits && TextEquals(context, node->name, "TRUE")))
      context.booleanLiteralSlots.insert(static_cast<uint16_t>(slot));
  }
  // With no candidate, the statement block is not read at all.
  if (context.booleanLiteralSlots.empty()) return;
  // Erasing a slot absent from the set does nothing.
  const int32_t statementCount = context.program.header.blockCount[image::kStatementBlock];
  for (int32_t i = 0; i < statementCount; ++i)
    context.booleanLiteralSlots.erase(WrittenSlot(context.ReadStatement(i)));
}

}  // namespace solvi
