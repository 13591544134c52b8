#include "decompiler/function_printer.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "decompiler/function_decompiler.h"
#include "decompiler/nodes.h"
#include "decompiler/solvi_context.h"
#include "decompiler/text_render.h"
#include "image/function_parameters.h"
#include "image/value_type.h"

namespace solvi {
namespace {

// The definition node that stands for a slot of the frame, if there is one.
DefNode* FrameNode(SolviContext& context, int64_t slot) {
  if (slot < 0 || static_cast<uint64_t>(slot) >= context.defIndex.size()) return nullptr;
  return NodeAs<DefNode>(context.defIndex[static_cast<size_t>(slot)]);
}

// Whether the "var" section declares the slot when it reaches it.
bool IsDeclarable(SolviContext& context, int64_t slot) {
  const DefNode* node = FrameNode(context, slot);
  return node != nullptr && node->flags != kDeclaredMark &&
         context.globalValues[static_cast<size_t>(slot)] == 0;
}

// The frame of a function: its first slot and the end of its "var" section, which stops at
// the last global slot (slots beyond it have no node).
struct Frame {
  int64_t first;
  int64_t end;
};

Frame FrameOf(const SolviContext& context, const image::FunctionRecord& function) {
  const int64_t first = static_cast<uint16_t>(function.firstLocalSlot);
  const int64_t limit = first + function.localSlotCount;
  return Frame{first, std::min<int64_t>(limit, static_cast<int64_t>(context.defIndex.size()))};
}

}  // namespace

DeclarableSlots::DeclarableSlots(SolviContext& context, int64_t from, int64_t to)
    : context_(context) {
  const int64_t end = std::min<int64_t>(to, static_cast<int64_t>(context.defIndex.size()));
  for (int64_t slot = std::max<int64_t>(from, 0); slot < end; ++slot)
    if (IsDeclarable(context, slot)) slots_.push_back(static_cast<uint32_t>(slot));
  next_.resize(slots_.size());
  for (size_t i = 0; i < next_.size(); ++i) next_[i] = static_cast<uint32_t>(i);
}

DeclarableSlots::DeclarableSlots(SolviContext& context)
    : DeclarableSlots(context, 0, static_cast<int64_t>(context.defIndex.size())) {}

size_t DeclarableSlots::Remaining(size_t index) {
  const size_t end = slots_.size();
  size_t kept = index;
  while (kept < end && next_[kept] != kept) kept = next_[kept];
  while (index < end && next_[index] != index) {
    const size_t following = next_[index];
    next_[index] = static_cast<uint32_t>(kept);
    index = following;
  }
  return kept;
}

int64_t DeclarableSlots::NextFrom(int64_t slot) {
  const auto from = static_cast<uint64_t>(std::max<int64_t>(slot, 0));
  size_t at = static_cast<size_t>(
      std::lower_bound(slots_.begin(), slots_.end(), from,
                       [](uint32_t entry, uint64_t value) { return entry < value; }) -
      slots_.begin());
  // Slots declared since the set was made (as parameters, or by an earlier header) are
  // dropped on the way.
  for (at = Remaining(at); at < slots_.size() && !IsDeclarable(context_, slots_[at]);
       at = Remaining(at + 1))
    next_[at] = static_cast<uint32_t>(at + 1);
  return at == slots_.size() ? -1 : int64_t{slots_[at]};
}

void PrintHeader(SolviContext& context, int functionNumber) {
  const Frame frame = FrameOf(context, context.functionList[static_cast<size_t>(functionNumber)]);
  DeclarableSlots declarable(context, frame.first, frame.end);
  PrintHeader(context, functionNumber, declarable);
}

void PrintHeader(SolviContext& context, int functionNumber, DeclarableSlots& declarable) {
  const image::FunctionRecord& function = context.functionList[static_cast<size_t>(functionNumber)];
  context.Write(image::TypeName(function.resultType & 0xFF));
  context.Write(" function ");
  WriteLiteral(context, function.nameOffset);
  context.Write("(");

  const int64_t firstSlot = static_cast<uint16_t>(function.firstLocalSlot);
  const int64_t limit = firstSlot + function.localSlotCount;
  const bool hasBody = HasBody(context, function);
  int64_t slot = firstSlot;
  const int parameterCount = std::clamp(function.paramCount, 0, image::kMaxParameters);
  bool first = true;
  for (int i = 0; i < parameterCount; ++i) {
    if (hasBody) {
      // Parameters lie in the frame: an external function whose number is where another
      // function's code starts has no frame, and its parameter slots are other globals.
      DefNode* node = slot < limit ? FrameNode(context, slot) : nullptr;
      if (node == nullptr) {
        ++slot;
        continue;
      }
      if (!first) context.Write("; ");
      slot += node->Declare(context);
    } else {
      if (!first) context.Write("; ");
      context.Write(function.paramSizes[static_cast<size_t>(i)] == 1
                        ? image::kOneSlotParameterName
                        : image::kThreeSlotParameterName);
      ++slot;
    }
    first = false;
  }
  context.WriteLine(");");

  if (slot < limit) {
    context.WriteLine("var");
    // Each slot that cannot be declared moves on by one; `declarable` leads straight to the
    // next one that can.
    const int64_t end = FrameOf(context, function).end;
    while (slot < end) {
      slot = declarable.NextFrom(slot);
      if (slot < 0 || slot >= end) break;
      context.Write(" ");
      slot += FrameNode(context, slot)->Declare(context);
      context.WriteLine(";");
    }
  }
}

void PrintBody(SolviContext& context, int functionNumber) {
  const image::FunctionRecord& function = context.functionList[static_cast<size_t>(functionNumber)];
  if (!HasBody(context, function)) {
    context.WriteLine("external " + std::to_string(function.firstStatement) + ";");
    context.WriteLine();
    return;
  }
  context.WriteLine("{");
  context.indent = 2;
  if (static_cast<size_t>(functionNumber) < context.bodyList.size())
    for (const ExprNode* node : context.bodyList[static_cast<size_t>(functionNumber)])
      PrintStatement(context, *node);
  context.WriteLine("}");
  context.WriteLine();
}

}  // namespace solvi
