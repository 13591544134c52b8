// The node family that a decompiled function is built from, and how nodes print.
#pragma once

#include <array>
#include <cstdint>

#include "image/value_type.h"

namespace solvi {

class SolviContext;

// Flags value of every node made by a constructor, and of a declared definition node.
inline constexpr uint8_t kDeclaredMark = 117;

class ExprNode {
 public:
  ExprNode(int32_t index, uint8_t type) : index(index), type(type), flags(kDeclaredMark) {}
  virtual ~ExprNode() = default;

  // Writes the declaration "name : Type" and returns the slots it covers. Only a
  // DefNode can be declared; on any other kind the run stops with a message (exit 1).
  virtual int Declare(SolviContext& context);
  // Writes the node as source text to the output file.
  virtual void Print(SolviContext& context) const = 0;
  // -1 names and constants, 0 calls, negations and statements, else the operator's.
  virtual int Precedence() const { return 0; }

  bool HasType(image::ValueType t) const { return type == image::TypeCode(t); }

  int32_t index;  // position of the statement that made it in its function; -1 for loaded
  uint8_t type;   // a ValueType code (a malformed image may hold any byte)
  uint8_t flags;
};

class DefNode : public ExprNode {
 public:
  DefNode(int32_t index, uint8_t type) : ExprNode(index, type) {}
  int Declare(SolviContext& context) override;
  void Print(SolviContext& context) const override;
  int Precedence() const override { return -1; }

  uint16_t slot = 0;
  int32_t name = 0;  // string-block offset
};

class BinaryNode : public ExprNode {
 public:
  BinaryNode(int32_t index, uint8_t type) : ExprNode(index, type) {}
  void Print(SolviContext& context) const override;
  int Precedence() const override;

  ExprNode* left = nullptr;
  ExprNode* right = nullptr;
  int op = 0;  // OperatorIndex; 0 = assignment
};

class NotNode : public ExprNode {
 public:
  NotNode(int32_t index, uint8_t type) : ExprNode(index, type) {}
  void Print(SolviContext& context) const override;

  ExprNode* operand = nullptr;
};

class CallNode : public ExprNode {
 public:
  CallNode(int32_t index, uint8_t type) : ExprNode(index, type) {}
  void Print(SolviContext& context) const override;

  int argumentCount = 0;
  ExprNode* callee = nullptr;
  std::array<ExprNode*, 8> arguments{};
};

class ReturnNode : public ExprNode {
 public:
  ReturnNode(int32_t index, uint8_t type) : ExprNode(index, type) {}
  void Print(SolviContext& context) const override;

  ExprNode* value = nullptr;  // none for exit
};

class SharpNode : public ExprNode {
 public:
  SharpNode(int32_t index, uint8_t type) : ExprNode(index, type) {}
  void Print(SolviContext& context) const override;

  float number = 0.0f;
  int32_t function = 0;  // position in FunctionList (checked when the node is made)
};

class OpenNode : public ExprNode {
 public:
  OpenNode(int32_t index, uint8_t type) : ExprNode(index, type) {}
  void Print(SolviContext& context) const override;

  ExprNode* condition = nullptr;  // none: "do {"
  bool isWhile = false;
};

class CloseNode : public ExprNode {
 public:
  CloseNode(int32_t index, uint8_t type) : ExprNode(index, type) {}
  void Print(SolviContext& context) const override;

  ExprNode* condition = nullptr;  // set: "} while (...);"
  bool isElse = false;
};

// Writes one statement of a body: the indentation, the node, and ";" with a line break
// unless the node opened or closed a block.
void PrintStatement(SolviContext& context, const ExprNode& node);

}  // namespace solvi
