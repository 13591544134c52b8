// The node family that a decompiled function is built from, and how nodes print.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "image/opcode_tables.h"
#include "image/value_type.h"

namespace solvi {

class SolviContext;

// Flags value of every node made by a constructor, and of a declared definition node.
inline constexpr uint8_t kDeclaredMark = 117;

class ExprNode;

// One piece of a node's text still to be written: a fixed text, or an operand (when
// `node` is set), which is printed in its turn.
struct PrintPart {
  std::string_view text;
  const ExprNode* node;
};

// The parts that follow the start of one node's text, in order. A node has at most 20: a
// call's parenthesised callee, "(", eight arguments with their seven separators, and ")".
// They live on the stack of the printing function and are left unset until added.
class PrintParts {
 public:
  static constexpr size_t kCapacity = 20;
  PrintParts() {}
  void push_back(const PrintPart& part) { std::construct_at(&slots_[size_++].part, part); }
  void clear() { size_ = 0; }
  size_t size() const { return size_; }
  const PrintPart& operator[](size_t i) const { return slots_[i].part; }

 private:
  union Slot {
    Slot() {}
    PrintPart part;
  };
  Slot slots_[kCapacity];
  size_t size_ = 0;
};

// Operands nested this deep are printed by recursion; deeper ones from a list of pending
// parts, so that an expression of any depth prints without exhausting the call stack.
inline constexpr int kRecursivePrintDepth = 64;

// The class of a node, which NodeAs tests without a run-time type search.
enum class NodeKind : uint8_t { Def, Binary, Not, Call, Return, Sharp, Open, Close, Repeat };

class ExprNode {
 public:
  ExprNode(NodeKind kind, int32_t index, uint8_t type)
      : index(index), type(type), flags(kDeclaredMark), kind(kind) {}

  // Writes the declaration "name : Type" and returns the slots it covers. Only a
  // DefNode can be declared; on any other kind the run stops with a message (exit 1).
  virtual int Declare(SolviContext& context);
  // Writes the node as source text to the output file: the operands of the first
  // kRecursivePrintDepth levels by recursion, the deeper ones from a list of pending parts.
  void Print(SolviContext& context) const { PrintNested(context, 0); }
  // -1 names and constants, 0 calls, negations and statements, else the operator's.
  virtual int Precedence() const { return 0; }

  bool HasType(image::ValueType t) const { return type == image::Code(t); }

  int32_t index;  // position of the statement that made it in its function; -1 for loaded
  uint8_t type;   // a ValueType code (a malformed image may hold any byte)
  uint8_t flags;
  bool usedAsOperand = false;  // set when a statement takes the node as an operand
  const NodeKind kind;         // after the small fields, where it takes no room of its own

  // A definition: a named variable, constant or function, which prints as its name.
  bool IsDefinition() const { return kind == NodeKind::Def; }

 protected:
  // Writes the start of the node's text and appends, in order, the parts that follow it.
  virtual void Expand(SolviContext& context, PrintParts& parts) const = 0;

 private:
  // Prints the node at `depth` levels below the printed expression.
  void PrintNested(SolviContext& context, int depth) const;
  // Prints the node with no recursion at all, whatever its depth.
  void PrintIteratively(SolviContext& context) const;
};

class DefNode : public ExprNode {
 public:
  static constexpr NodeKind kKind = NodeKind::Def;
  DefNode(int32_t index, uint8_t type) : ExprNode(kKind, index, type) {}
  int Declare(SolviContext& context) override;
  int Precedence() const override { return -1; }

  uint16_t slot = 0;
  int32_t name = 0;  // string-block offset

  // Writes the node's text: a definition's text has no operands.
  void WriteText(SolviContext& context) const;

 protected:
  void Expand(SolviContext& context, PrintParts& parts) const override;

 private:
  // What the node printed the first time, when printing it again can only give the same
  // text and no message: the name, slot and type of a node are never changed once it has
  // been printed, nor the global values, the boolean literals and the string block's
  // existing texts.
  enum class Printed : uint8_t {
    Unknown,  // not printed yet, or printed again each time
    Name,     // its name: nameLength bytes of the string block from `name`
    Zero,     // a FALSE that stands for 0
    One,      // a TRUE that stands for 1
    Value,    // a Real or Vector constant's value, kept in the context
  };
  // Writes the text and notes it for the next times when it can.
  void ExpandFirst(SolviContext& context) const;

  mutable Printed printed_ = Printed::Unknown;
  mutable union {
    uint32_t nameLength;
    const std::string* value;
  } printedText_{0};
};

class BinaryNode : public ExprNode {
 public:
  static constexpr NodeKind kKind = NodeKind::Binary;
  BinaryNode(int32_t index, uint8_t type) : ExprNode(kKind, index, type) {}
  int Precedence() const override;

  ExprNode* left = nullptr;
  ExprNode* right = nullptr;
  int op = image::kAssignmentOperator;  // OperatorIndex
  // A logical operator's left operand when it is a Vector name or constant, printed by its
  // first component until the result is used as a Vector (then it becomes `left`).
  ExprNode* wholeVectorLeft = nullptr;

 protected:
  void Expand(SolviContext& context, PrintParts& parts) const override;
};

class NotNode : public ExprNode {
 public:
  static constexpr NodeKind kKind = NodeKind::Not;
  NotNode(int32_t index, uint8_t type) : ExprNode(kKind, index, type) {}

  ExprNode* operand = nullptr;

 protected:
  void Expand(SolviContext& context, PrintParts& parts) const override;
};

class CallNode : public ExprNode {
 public:
  static constexpr NodeKind kKind = NodeKind::Call;
  CallNode(int32_t index, uint8_t type) : ExprNode(kKind, index, type) {}

  int argumentCount = 0;
  ExprNode* callee = nullptr;
  std::array<ExprNode*, 8> arguments{};

 protected:
  void Expand(SolviContext& context, PrintParts& parts) const override;
};

class ReturnNode : public ExprNode {
 public:
  static constexpr NodeKind kKind = NodeKind::Return;
  ReturnNode(int32_t index, uint8_t type) : ExprNode(kKind, index, type) {}

  ExprNode* value = nullptr;  // none for exit

 protected:
  void Expand(SolviContext& context, PrintParts& parts) const override;
};

class SharpNode : public ExprNode {
 public:
  static constexpr NodeKind kKind = NodeKind::Sharp;
  SharpNode(int32_t index, uint8_t type) : ExprNode(kKind, index, type) {}

  float number = 0.0f;
  int32_t function = 0;  // position in FunctionList (checked when the node is made)

 protected:
  void Expand(SolviContext& context, PrintParts& parts) const override;
};

class OpenNode : public ExprNode {
 public:
  static constexpr NodeKind kKind = NodeKind::Open;
  OpenNode(int32_t index, uint8_t type) : ExprNode(kKind, index, type) {}

  ExprNode* condition = nullptr;  // none: "do {"
  bool isWhile = false;

 protected:
  void Expand(SolviContext& context, PrintParts& parts) const override;
};

class CloseNode : public ExprNode {
 public:
  static constexpr NodeKind kKind = NodeKind::Close;
  CloseNode(int32_t index, uint8_t type) : ExprNode(kKind, index, type) {}

  ExprNode* condition = nullptr;  // set: "} while (...);"
  bool isElse = false;

 protected:
  void Expand(SolviContext& context, PrintParts& parts) const override;
};

// A statement printed once more where the code runs it again: a statement of a while
// loop's condition, printed before the while line and again at the end of the loop body.
class RepeatNode : public ExprNode {
 public:
  static constexpr NodeKind kKind = NodeKind::Repeat;
  RepeatNode(int32_t index, uint8_t type) : ExprNode(kKind, index, type) {}

  const ExprNode* original = nullptr;

 protected:
  void Expand(SolviContext& context, PrintParts& parts) const override;
};

// Nodes own nothing: the context drops them all at once with its arena, running no
// destructor.
static_assert(
    std::is_trivially_destructible_v<DefNode> && std::is_trivially_destructible_v<BinaryNode> &&
    std::is_trivially_destructible_v<NotNode> && std::is_trivially_destructible_v<CallNode> &&
    std::is_trivially_destructible_v<ReturnNode> && std::is_trivially_destructible_v<SharpNode> &&
    std::is_trivially_destructible_v<OpenNode> && std::is_trivially_destructible_v<CloseNode> &&
    std::is_trivially_destructible_v<RepeatNode>);

// The node as a node of class T (const or not), or null when it is of another class.
template <typename T, typename Node>
T* NodeAs(Node* node) {
  return node != nullptr && node->kind == std::remove_const_t<T>::kKind ? static_cast<T*>(node)
                                                                        : nullptr;
}

// Writes one statement of a body: the indentation, the node, and ";" with a line break
// unless the node opened or closed a block.
void PrintStatement(SolviContext& context, const ExprNode& node);

}  // namespace solvi
