#include "decompiler/nodes.h"

#include <algorithm>
#include <string>

#include "decompiler/solvi_context.h"
#include "decompiler/text_render.h"
#include "image/opcode_tables.h"
#include "image/records.h"

namespace solvi {
namespace {

// Names are printed with at most this many characters (declarations write them whole).
constexpr size_t kPrintedNameLength = 63;

// The cell of a global slot; a slot beyond the global values reads as 0.
uint32_t GlobalCell(const SolviContext& context, size_t slot) {
  return slot < context.globalValues.size() ? context.globalValues[slot] : 0;
}

float GlobalReal(const SolviContext& context, size_t slot) {
  return image::FloatFromBits(GlobalCell(context, slot));
}

// A missing operand (never made by the decompiler) binds like a name and prints nothing.
int PrecedenceOf(const ExprNode* node) {
  return node != nullptr ? node->Precedence() : -1;
}

void PrintNode(SolviContext& context, const ExprNode* node) {
  if (node != nullptr) node->Print(context);
}

void PrintInParentheses(SolviContext& context, const ExprNode* node, bool parenthesised) {
  if (parenthesised) context.Write("(");
  PrintNode(context, node);
  if (parenthesised) context.Write(")");
}

void WriteIndent(SolviContext& context) {
  context.Write(std::string(static_cast<size_t>(context.indent > 0 ? context.indent : 0), ' '));
}

}  // namespace

int ExprNode::Declare(SolviContext& context) {
  context.Stop("Erreur interne : déclaration d'un élément qui n'est pas une variable");
}

int DefNode::Declare(SolviContext& context) {
  context.Write(NameText(context, name));
  context.Write(" : ");
  context.Write(image::TypeName(type));
  flags = kDeclaredMark;
  return HasType(image::ValueType::Vector) ? 3 : 1;
}

void DefNode::Print(SolviContext& context) const {
  std::string text = NameText(context, name);
  if (text.size() > kPrintedNameLength) text.resize(kPrintedNameLength);
  if (text == image::kImmediateName) {
    switch (static_cast<image::ValueType>(type)) {
      case image::ValueType::String:
        context.Write("\"");
        WriteLiteral(context, static_cast<int32_t>(GlobalCell(context, slot)));
        context.Write("\"");
        return;
      case image::ValueType::Real:
        context.Write(FormatReal(GlobalReal(context, slot)));
        return;
      case image::ValueType::Vector:
        context.Write("[");
        context.Write(FormatReal(GlobalReal(context, slot)));
        context.Write(" ");
        context.Write(FormatReal(GlobalReal(context, size_t{slot} + 1)));
        context.Write(" ");
        context.Write(FormatReal(GlobalReal(context, size_t{slot} + 2)));
        context.Write("]");
        return;
      default:
        context.Write("??");
        return;
    }
  }
  if (text == "FALSE") {
    context.Write("0");
  } else if (text == "TRUE") {
    context.Write("1");
  } else {
    context.Write(text);
  }
}

void BinaryNode::Print(SolviContext& context) const {
  const int own = Precedence();
  const int leftPrecedence = PrecedenceOf(left);
  const int rightPrecedence = PrecedenceOf(right);
  const bool isAssignment = op == image::kAssignmentOperator;
  // Operators group to the left, the assignment to the right.
  PrintInParentheses(context, left,
                     own < leftPrecedence || (own == leftPrecedence && isAssignment));
  context.Write(image::OperatorSpelling(op));
  PrintInParentheses(context, right,
                     own < rightPrecedence || (own == rightPrecedence && !isAssignment));
}

int BinaryNode::Precedence() const {
  return image::OperatorPrecedence(op);
}

void NotNode::Print(SolviContext& context) const {
  context.Write("!");
  PrintInParentheses(context, operand, PrecedenceOf(operand) > 0);
}

void CallNode::Print(SolviContext& context) const {
  PrintInParentheses(context, callee, PrecedenceOf(callee) > 10);
  context.Write("(");
  const int count = argumentCount < 0 ? 0 : std::min<int>(argumentCount, arguments.size());
  for (int i = 0; i < count; ++i) {
    if (i > 0) context.Write(", ");
    PrintNode(context, arguments[static_cast<size_t>(i)]);
  }
  context.Write(")");
}

void ReturnNode::Print(SolviContext& context) const {
  if (value == nullptr) {
    context.Write("exit");
    return;
  }
  context.Write("return ");
  value->Print(context);
}

void SharpNode::Print(SolviContext& context) const {
  if (function < 0 || static_cast<size_t>(function) >= context.functionList.size())
    context.Stop("Image invalide : numéro de fonction hors bornes");
  context.Write("#");
  context.Write(FormatReal(number));
  context.Write(" ");
  context.Write(NameText(context, context.functionList[static_cast<size_t>(function)].nameOffset));
}

void OpenNode::Print(SolviContext& context) const {
  if (condition == nullptr) {
    context.WriteLine("do {");
  } else {
    context.Write(isWhile ? "while (" : "if (");
    condition->Print(context);
    context.WriteLine(") {");
  }
  context.endWithSemicolon = false;
  context.indent += 2;
}

void CloseNode::Print(SolviContext& context) const {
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
    condition->Print(context);
    context.WriteLine(");");
  }
  context.endWithSemicolon = false;
}

void PrintStatement(SolviContext& context, const ExprNode& node) {
  context.endWithSemicolon = true;
  WriteIndent(context);
  node.Print(context);
  if (context.endWithSemicolon) context.WriteLine(";");
}

}  // namespace solvi
