#include "decompiler/function_printer.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "decompiler/nodes.h"
#include "decompiler/solvi_context.h"
#include "decompiler/text_render.h"
#include "image/value_type.h"

namespace solvi {
namespace {

constexpr int kMaxParameters = 8;

// The definition node that stands for a slot of the frame, if there is one.
DefNode* FrameNode(SolviContext& context, int64_t slot) {
  if (slot < 0 || static_cast<uint64_t>(slot) >= context.defIndex.size()) return nullptr;
  return dynamic_cast<DefNode*>(context.defIndex[static_cast<size_t>(slot)]);
}

}  // namespace

void PrintHeader(SolviContext& context, int functionNumber) {
  const image::FunctionRecord& function = context.functionList[static_cast<size_t>(functionNumber)];
  context.Write(image::TypeName(function.resultType & 0xFF));
  context.Write(" function ");
  WriteLiteral(context, function.nameOffset);
  context.Write("(");

  const int64_t firstSlot = static_cast<uint16_t>(function.firstLocalSlot);
  int64_t slot = firstSlot;
  const int parameterCount = std::clamp(function.paramCount, 0, kMaxParameters);
  bool first = true;
  for (int i = 0; i < parameterCount; ++i) {
    if (function.firstStatement > 0) {
      DefNode* node = FrameNode(context, slot);
      if (node == nullptr) {
        ++slot;
        continue;
      }
      if (!first) context.Write("; ");
      slot += node->Declare(context);
    } else {
      if (!first) context.Write("; ");
      context.Write(function.paramSizes[static_cast<size_t>(i)] == 1 ? "arg" : "vect");
      ++slot;
    }
    first = false;
  }
  context.WriteLine(");");

  const int64_t limit = firstSlot + function.localSlotCount;
  if (slot < limit) {
    context.WriteLine("var");
    // Slots beyond the global slots have no node: nothing more can be declared there.
    const int64_t end = std::min<int64_t>(limit, static_cast<int64_t>(context.defIndex.size()));
    while (slot < end) {
      DefNode* node = FrameNode(context, slot);
      if (context.globalValues[static_cast<size_t>(slot)] == 0 && node != nullptr &&
          node->flags != kDeclaredMark) {
        context.Write(" ");
        slot += node->Declare(context);
        context.WriteLine(";");
      } else {
        ++slot;
      }
    }
  }
}

void PrintBody(SolviContext& context, int functionNumber) {
  const image::FunctionRecord& function = context.functionList[static_cast<size_t>(functionNumber)];
  if (function.firstStatement < 0) {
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
