#include "decompiler/nodes.h"

#include "decompiler/solvi_context.h"

namespace solvi {

// Placeholders until node printing exists.
int ExprNode::Declare(SolviContext&) { return 1; }
int DefNode::Declare(SolviContext&) { return 1; }
void DefNode::Print(SolviContext&) const {}
void BinaryNode::Print(SolviContext&) const {}
int BinaryNode::Precedence() const { return 0; }
void NotNode::Print(SolviContext&) const {}
void CallNode::Print(SolviContext&) const {}
void ReturnNode::Print(SolviContext&) const {}
void SharpNode::Print(SolviContext&) const {}
void OpenNode::Print(SolviContext&) const {}
void CloseNode::Print(SolviContext&) const {}
void PrintStatement(SolviContext&, const ExprNode&) {}

}  // namespace solvi
