#include "decompiler/nodes.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "decompiler/solvi_context.h"
#include "decompiler/text_render.h"
#include "image/global_cells.h"
#include "image/opcode_tables.h"
#include "image/records.h"
#include "image/vector_notation.h"

namespace solvi {
namespace {

// A missing operand (never made by the decompiler) binds like a name and prints nothing.
// A definition, the most common operand, binds like a name too.
int PrecedenceOf(const ExprNode* node) {
  return node != nullptr && !node->IsDefinition() ? node->Precedence() : -1;
}

// Line ends written with the text before them in one piece.
constexpr std::string_view kSemicolonLineEnd = ";\r\n";
constexpr std::string_view kOpenLineEnd = ") {\r\n";
constexpr std::string_view kCloseLineEnd = ");\r\n";
static_assert(kSemicolonLineEnd.ends_with(SolviContext::kLineEnd) &&
              kOpenLineEnd.ends_with(SolviContext::kLineEnd) &&
              kCloseLineEnd.ends_with(SolviContext::kLineEnd));

// The most parts a node adds: a call's.
static_assert(PrintParts::kCapacity >=
              3 + 1 + 2 * std::tuple_size_v<decltype(CallNode::arguments)>);

void AddText(PrintParts& parts, std::string_view text) {
  parts.push_back(PrintPart{text, nullptr});
}

void AddOperand(PrintParts& parts, const ExprNode* node, bool parenthesised = false) {
  if (parenthesised) AddText(parts, "(");
  if (node != nullptr) parts.push_back(PrintPart{{}, node});
  if (parenthesised) AddText(parts, ")");
}

// Blanks for the usual indentations, appended as a text rather than filled in one by one.
constexpr std::string_view kBlanks =
    "                                                                ";

void WriteIndent(SolviContext& context) {
  if (context.indent <= 0) return;
  const auto width = static_cast<size_t>(context.indent);
  if (width <= kBlanks.size())
    context.Write(kBlanks.substr(0, width));
  else
    context.outFile.append(width, ' ');
}

}  // namespace

int ExprNode::Declare(SolviContext& context) {
  context.Stop("Erreur interne : déclaration d'un élément qui n'est pas une variable");
}

void ExprNode::PrintNested(SolviContext& context, int depth) const {
  PrintParts parts;
  Expand(context, parts);
  for (size_t i = 0; i < parts.size(); ++i) {
    const PrintPart& part = parts[i];
    if (part.node == nullptr)
      context.Write(part.text);
    else if (const auto* definition = NodeAs<const DefNode>(part.node))
      definition->WriteText(context);  // the most common operand, and one with no operands
    else if (depth < kRecursivePrintDepth)
      part.node->PrintNested(context, depth + 1);
    else
      part.node->PrintIteratively(context);
  }
}

void ExprNode::PrintIteratively(SolviContext& context) const {
  // The list is the context's, taken and given back, so that printing a deep expression
  // does not allocate it anew.
  std::vector<PrintPart> pending = std::move(context.printPending);
  pending.assign(1, PrintPart{{}, this});
  PrintParts parts;
  while (!pending.empty()) {
    const PrintPart part = pending.back();
    pending.pop_back();
    if (part.node == nullptr) {
      context.Write(part.text);
      continue;
    }
    parts.clear();
    part.node->Expand(context, parts);
    for (size_t i = parts.size(); i-- > 0;) pending.push_back(parts[i]);
  }
  context.printPending = std::move(pending);
}

int DefNode::Declare(SolviContext& context) {
  context.Write(NameView(context, name));
  context.Write(" : ");
  context.Write(image::TypeName(type));
  flags = kDeclaredMark;
  return HasType(image::ValueType::Vector) ? 3 : 1;
}

void DefNode::Expand(SolviContext& context, PrintParts& /*parts*/) const {
  WriteText(context);
}

void DefNode::WriteText(SolviContext& context) const {
  switch (printed_) {
    case Printed::Name:
      context.Write(std::string_view(context.stringBlock.data() + name, printedText_.nameLength));
      return;
    case Printed::Zero:
      context.Write("0");
      return;
    case Printed::One:
      context.Write("1");
      return;
    case Printed::Value:
      context.Write(*printedText_.value);
      return;
    case Printed::Unknown:
      ExpandFirst(context);
      return;
  }
}

void DefNode::ExpandFirst(SolviContext& context) const {
  const std::string_view text = NameView(context, name);
  if (text == image::kImmediateName) {
    switch (static_cast<image::ValueType>(type)) {
      case image::ValueType::String:
        // Printed again each time: the literal may hold characters that give a message.
        context.Write("\"");
        WriteLiteral(context, static_cast<int32_t>(image::CellAt(context.globalValues, slot)));
        context.Write("\"");
        return;
      case image::ValueType::Real:
        printedText_.value = &FormatReal(context, image::RealAt(context.globalValues, slot));
        break;
      case image::ValueType::Vector:
        printedText_.value = &context.vectorTexts.emplace_back(image::VectorLiteral(
            FormatReal(context, image::RealAt(context.globalValues, slot)),
            FormatReal(context, image::RealAt(context.globalValues, slot + 1u)),
            FormatReal(context, image::RealAt(context.globalValues, slot + 2u))));
        break;
      default:
        context.Write("??");
        return;
    }
    printed_ = Printed::Value;
    context.Write(*printedText_.value);
    return;
  }
  // A FALSE or TRUE that holds its value and that no statement writes stands for it.
  if ((text == "FALSE" || text == "TRUE") && context.booleanLiteralSlots.count(slot) != 0) {
    printed_ = text == "FALSE" ? Printed::Zero : Printed::One;
    context.Write(text == "FALSE" ? "0" : "1");
    return;
  }
  // A name with no zero byte after it runs to the end of the block and gives a message
  // each time it is read.
  const std::string& block = context.stringBlock;
  if (!text.empty() && text.data() + text.size() < block.data() + block.size()) {
    printed_ = Printed::Name;
    printedText_.nameLength = static_cast<uint32_t>(text.size());
  }
  context.Write(text);
}

void BinaryNode::Expand(SolviContext& /*context*/, PrintParts& parts) const {
  const int own = Precedence();
  const int leftPrecedence = PrecedenceOf(left);
  const int rightPrecedence = PrecedenceOf(right);
  const bool isAssignment = op == image::kAssignmentOperator;
  // Operators group to the left, the assignment to the right.
  AddOperand(parts, left, own < leftPrecedence || (own == leftPrecedence && isAssignment));
  AddText(parts, image::OperatorSpelling(op));
  AddOperand(parts, right, own < rightPrecedence || (own == rightPrecedence && !isAssignment));
}

int BinaryNode::Precedence() const {
  return image::OperatorPrecedence(op);
}

void NotNode::Expand(SolviContext& context, PrintParts& parts) const {
  context.Write("!");
  // A negation of a negation keeps its parentheses: "!!" does not read back.
  AddOperand(parts, operand,
             PrecedenceOf(operand) > 0 || NodeAs<const NotNode>(operand) != nullptr);
}

void CallNode::Expand(SolviContext& /*context*/, PrintParts& parts) const {
  // A callee that binds less tightly than a field access is parenthesised.
  AddOperand(parts, callee,
             PrecedenceOf(callee) > image::OperatorPrecedence(image::Operator::Field));
  AddText(parts, "(");
  const int count = argumentCount < 0 ? 0 : std::min<int>(argumentCount, arguments.size());
  for (int i = 0; i < count; ++i) {
    if (i > 0) AddText(parts, ", ");
    AddOperand(parts, arguments[static_cast<size_t>(i)]);
  }
  AddText(parts, ")");
}

void ReturnNode::Expand(SolviContext& context, PrintParts& parts) const {
  if (value == nullptr) {
    context.Write("exit");
    return;
  }
  context.Write("return ");
  AddOperand(parts, value);
}

void SharpNode::Expand(SolviContext& context, PrintParts& /*parts*/) const {
  if (function < 0 || static_cast<size_t>(function) >= context.functionList.size())
    context.StopOnDamage("numéro de fonction hors bornes");
  context.Write("#");
  context.Write(FormatReal(context, number));
  context.Write(" ");
  context.Write(NameView(context, context.functionList[static_cast<size_t>(function)].nameOffset));
}

// The printing of the operands that follow changes neither the indentation nor the
// end-of-statement flag, so both are set here, before them.
void OpenNode::Expand(SolviContext& context, PrintParts& parts) const {
  if (condition == nullptr) {
    context.WriteLine("do {");
  } else {
    context.Write(isWhile ? "while (" : "if (");
    AddOperand(parts, condition);
    AddText(parts, kOpenLineEnd);
  }
  context.endWithSemicolon = false;
  context.indent += 2;
}

void CloseNode::Expand(SolviContext& context, PrintParts& parts) const {
  context.indent = context.indent >= 2 ? context.indent - 2 : 0;
  if (isElse) {
    context.WriteLine("}");
    WriteIndent(context);
    context.WriteLine("else {");
    context.indent += 2;
  } else if (condition == nullptr) {
    context.WriteLine("}");
  } else {
    context.Write("} while (");
    AddOperand(parts, condition);
    AddText(parts, kCloseLineEnd);
  }
  context.endWithSemicolon = false;
}

void RepeatNode::Expand(SolviContext& /*context*/, PrintParts& parts) const {
  AddOperand(parts, original);
}

void PrintStatement(SolviContext& context, const ExprNode& node) {
  context.endWithSemicolon = true;
  WriteIndent(context);
  node.Print(context);
  if (context.endWithSemicolon) context.Write(kSemicolonLineEnd);
}

}  // namespace solvi
