#include "decompiler/nodes.h"

#include <gtest/gtest.h>

#include <string>

#include "decompiler/solvi.h"
#include "decompiler/solvi_context.h"
#include "image/opcode_tables.h"
#include "image/records.h"
#include "tests/testing_platform/memory_file_system.h"
#include "tests/testing_platform/memory_run.h"

namespace solvi {
namespace {

using image::Opcode;
using image::ValueType;

using image::Code;

// Operator indices used below.
const int kAssign = image::kAssignmentOperator;
// kField is the index of LoadReal and kLoadPFunc that of LoadPFunc: both print as ".", the second
// in front of a call such as o.f(x).
const int kMul = image::OperatorIndex(Opcode::MulReal);
const int kAdd = image::OperatorIndex(Opcode::AddReal);
const int kSub = image::OperatorIndex(Opcode::SubReal);
const int kEq = image::OperatorIndex(Opcode::EqReal);
const int kLess = image::OperatorIndex(Opcode::Less);
const int kField = image::OperatorIndex(Opcode::LoadReal);
const int kLoadPFunc = image::OperatorIndex(Opcode::LoadPFunc);
const int kAnd = image::OperatorIndex(Opcode::And);
const int kOr = image::OperatorIndex(Opcode::Or);

// A context with a string block and global values that the test fills, and helpers to
// make nodes and to read what was printed.
class NodesTest : public ::testing::Test {
 protected:
  // The string block starts as in a freshly built image, 12 bytes holding two zero bytes,
  // IMMEDIATE and its terminator. The 28 zero values mean the first slot Def hands out is 28.
  NodesTest() : context_(run_.Get()) {
    context_.stringBlock = std::string("\0\0IMMEDIATE\0", 12);
    context_.globalValues.assign(28, 0);
  }

  // Appends the text and its terminating zero and returns the offset of the text's first byte: the
  // first call on the initial block returns 12.
  int32_t AddString(const std::string& text) {
    int32_t offset = static_cast<int32_t>(context_.stringBlock.size());
    context_.stringBlock += text;
    context_.stringBlock.push_back('\0');
    return offset;
  }

  // A definition node with its own name, at a fresh slot holding the given cells.
  DefNode* Def(const std::string& name, ValueType type = ValueType::Real,
               std::initializer_list<uint32_t> cells = {0}) {
    // The slot is the current size of globalValues and the cells are appended after it, so a
    // Vector with three cells fills three consecutive slots. An empty cell list leaves the slot
    // beyond the values, which ConstantCellsBeyondTheGlobalValuesReadAsZero relies on.
    DefNode* node = context_.Make<DefNode>(-1, Code(type));
    node->flags = 0;
    node->slot = static_cast<uint16_t>(context_.globalValues.size());
    // Every name but IMMEDIATE gets a fresh copy in the block; IMMEDIATE uses the shared offset,
    // which is what makes the printer show the node's value instead of its name.
    node->name = name == "IMMEDIATE" ? image::kImmediateOffset : AddString(name);
    for (uint32_t cell : cells) context_.globalValues.push_back(cell);
    return node;
  }

  DefNode* Constant(ValueType type, std::initializer_list<uint32_t> cells) {
    return Def("IMMEDIATE", type, cells);
  }

  BinaryNode* Bin(ExprNode* left, int op, ExprNode* right) {
    // The node is typed Real whatever op is; only the operator index decides how it prints and
    // binds.
    BinaryNode* node = context_.Make<BinaryNode>(0, Code(ValueType::Real));
    node->left = left;
    node->right = right;
    node->op = op;
    return node;
  }

  NotNode* Not(ExprNode* operand) {
    NotNode* node = context_.Make<NotNode>(0, Code(ValueType::Real));
    node->operand = operand;
    return node;
  }

  CallNode* Call(ExprNode* callee, std::initializer_list<ExprNode*> arguments) {
    CallNode* node = context_.Make<CallNode>(0, Code(ValueType::Void));
    node->callee = callee;
    // Arguments go into the node's fixed array in order, with argumentCount counting them; the
    // cases below use up to eight.
    for (ExprNode* argument : arguments) node->arguments[node->argumentCount++] = argument;
    return node;
  }

  ReturnNode* Return(ExprNode* value) {
    ReturnNode* node = context_.Make<ReturnNode>(0, Code(ValueType::Real));
    node->value = value;
    return node;
  }

  OpenNode* Open(ExprNode* condition, bool isWhile = false) {
    OpenNode* node = context_.Make<OpenNode>(0, Code(ValueType::Void));
    node->condition = condition;
    node->isWhile = isWhile;
    return node;
  }

  CloseNode* Close(ExprNode* condition = nullptr, bool isElse = false) {
    CloseNode* node = context_.Make<CloseNode>(0, Code(ValueType::Void));
    node->condition = condition;
    node->isElse = isElse;
    return node;
  }

  // Clears outFile first, so the result is only what this node's Print wrote, for a statement node
  // including its line end.
  std::string Printed(const ExprNode* node) {
    context_.outFile.clear();
    node->Print(context_);
    return context_.outFile;
  }

  // The lines that PrintBody writes for these statements: "{", the statements from an
  // indentation of 2, "}".
  std::string Body(std::initializer_list<const ExprNode*> statements) {
    context_.outFile.clear();
    context_.WriteLine("{");
    context_.indent = 2;
    for (const ExprNode* statement : statements) PrintStatement(context_, *statement);
    context_.WriteLine("}");
    return context_.outFile;
  }

  // Real values sit in globalValues as their bit patterns; these convert both ways.
  static float Real(uint32_t bits) { return image::FloatFromBits(bits); }
  static uint32_t Bits(float value) { return image::FloatBits(value); }

  platform::MemoryFileSystem files_;
  testing_platform::MemoryEnvironment run_{files_};
  SolviContext context_;
};

TEST_F(NodesTest, ParenthesesFollowPrecedenceAndGrouping) {
  DefNode* a = Def("a");
  DefNode* b = Def("b");
  DefNode* c = Def("c");
  DefNode* x = Def("x");
  DefNode* y = Def("y");
  DefNode* z = Def("z");
  DefNode* o = Def("o", ValueType::Object);
  DefNode* f = Def("f", ValueType::PFunc);
  struct Case {
    const ExprNode* tree;
    const char* text;
  };
  // Operators of one level group to the left: a right operand of the same level is parenthesized
  // and a left one is not. Assignment groups to the right instead. A negation parenthesizes any
  // binary operand, even a field access, but not a call or a plain name.
  const Case cases[] = {
      {Bin(Bin(a, kSub, b), kSub, c), "a - b - c"},
      {Bin(a, kSub, Bin(b, kSub, c)), "a - (b - c)"},
      {Bin(Bin(a, kAdd, b), kAdd, c), "a + b + c"},
      {Bin(a, kAdd, Bin(b, kAdd, c)), "a + (b + c)"},
      {Bin(a, kMul, Bin(b, kAdd, c)), "a * (b + c)"},
      {Bin(Bin(a, kAdd, b), kMul, c), "(a + b) * c"},
      {Bin(a, kAdd, Bin(b, kMul, c)), "a + b * c"},
      {Bin(Bin(a, kMul, b), kAdd, c), "a * b + c"},
      {Bin(x, kAssign, Bin(y, kAssign, z)), "x = y = z"},
      {Bin(Bin(a, kAssign, b), kAssign, c), "(a = b) = c"},
      {Bin(x, kAssign, Bin(a, kAdd, b)), "x = a + b"},
      {Bin(Bin(a, kLess, b), kAdd, c), "(a < b) + c"},
      {Bin(Bin(a, kEq, b), kEq, c), "a == b == c"},
      {Bin(a, kEq, Bin(b, kEq, c)), "a == (b == c)"},
      {Bin(Bin(a, kAnd, b), kOr, c), "a && b || c"},
      {Bin(a, kAnd, Bin(b, kOr, c)), "a && (b || c)"},
      {Bin(Bin(o, kField, a), kField, b), "o.a.b"},
      {Bin(Bin(o, kField, a), kAdd, b), "o.a + b"},
      {Not(Bin(a, kField, b)), "!(a.b)"},
      {Not(Bin(a, kAdd, b)), "!(a + b)"},
      {Not(Call(f, {x})), "!f(x)"},
      {Not(x), "!x"},
      // A negation of a negation keeps its parentheses: "!!" does not read back.
      {Not(Not(x)), "!(!x)"},
      {Not(Not(Not(x))), "!(!(!x))"},
      {Not(Call(f, {Not(x)})), "!f(!x)"},
      {Call(Bin(o, kLoadPFunc, f), {x}), "o.f(x)"},
      {Call(Bin(a, kAdd, b), {x}), "(a + b)(x)"},
      {Call(f, {}), "f()"},
      {Call(f, {a, Bin(b, kAdd, c), Bin(x, kAssign, y)}), "f(a, b + c, x = y)"},
      {Call(f, {a, b, c, x, y, z, a, b}), "f(a, b, c, x, y, z, a, b)"},
      {Bin(Call(f, {a}), kMul, b), "f(a) * b"},
      {Bin(x, kAssign, Not(a)), "x = !a"},
      {Return(Bin(a, kEq, b)), "return a == b"},
      {Return(Bin(x, kAssign, y)), "return x = y"},
      {Return(nullptr), "exit"},
  };
  // None of these prints may write a message to the console.
  for (const Case& c : cases) EXPECT_EQ(Printed(c.tree), c.text);
  EXPECT_EQ(run_.Output(), "");
}

// A lower number binds tighter: field access 10, multiplication 20, addition 30, comparison 40,
// logical operators 50, assignment 60. A definition is -1, so it never needs parentheses.
TEST_F(NodesTest, PrecedenceOfEachKind) {
  DefNode* a = Def("a");
  EXPECT_EQ(a->Precedence(), -1);
  EXPECT_EQ(Bin(a, kAssign, a)->Precedence(), 60);
  EXPECT_EQ(Bin(a, kMul, a)->Precedence(), 20);
  EXPECT_EQ(Bin(a, kAdd, a)->Precedence(), 30);
  EXPECT_EQ(Bin(a, kLess, a)->Precedence(), 40);
  EXPECT_EQ(Bin(a, kField, a)->Precedence(), 10);
  EXPECT_EQ(Bin(a, kOr, a)->Precedence(), 50);
  EXPECT_EQ(Not(a)->Precedence(), 0);
  EXPECT_EQ(Call(a, {})->Precedence(), 0);
  EXPECT_EQ(Return(a)->Precedence(), 0);
  EXPECT_EQ(Open(a)->Precedence(), 0);
  EXPECT_EQ(Close()->Precedence(), 0);
  EXPECT_EQ(context_.Make<SharpNode>(0, 0)->Precedence(), 0);
}

TEST_F(NodesTest, ConstantsPrintAsValues) {
  const int32_t text = AddString("two\nlines");
  struct Case {
    const ExprNode* node;
    const char* text;
  };
  const Case cases[] = {
      {Constant(ValueType::Real, {Bits(2.5f)}), "2.5"},
      {Constant(ValueType::Real, {Bits(-3.0f)}), "-3"},
      {Constant(ValueType::Vector, {Bits(1.0f), Bits(0.0f), Bits(-0.5f)}), "[1 0 -0.5]"},
      {Constant(ValueType::String, {static_cast<uint32_t>(text)}), "\"two|lines\""},
      {Constant(ValueType::String, {0}), "\"\""},
      {Constant(ValueType::Object, {7}), "??"},
      {Constant(ValueType::PFunc, {1}), "??"},
      {Constant(ValueType::PObjData, {1}), "??"},
      {Constant(ValueType::Void, {1}), "??"},
      // Named FALSE or TRUE, but not found to hold that value unwritten by the loader.
      {Def("FALSE"), "FALSE"},
      {Def("TRUE"), "TRUE"},
      {Def("false"), "false"},
      {Def("True"), "True"},
      {Def("IMMEDIATEx"), "IMMEDIATEx"},
  };
  for (const Case& c : cases) EXPECT_EQ(Printed(c.node), c.text);
}

// Only a slot listed in booleanLiteralSlots prints its value, so 0.0 and 1.0 come out as "0" and
// "1" here.
TEST_F(NodesTest, FalseAndTruePrintAsLiteralsOnlyWhereTheLoaderFoundThemSo) {
  DefNode* no = Def("FALSE", ValueType::Real, {Bits(0.0f)});
  DefNode* yes = Def("TRUE", ValueType::Real, {Bits(1.0f)});
  context_.booleanLiteralSlots = {no->slot, yes->slot};
  EXPECT_EQ(Printed(no), "0");
  EXPECT_EQ(Printed(yes), "1");
  // The set holds slots: another name at such a slot prints by its name.
  DefNode* other = Def("other");
  other->slot = yes->slot;
  EXPECT_EQ(Printed(other), "other");
}

// The Vector holds one cell, so its y and z slots lie past the end of globalValues and read as 0;
// slot 65535 is past it for every cell.
TEST_F(NodesTest, ConstantCellsBeyondTheGlobalValuesReadAsZero) {
  DefNode* vector = Constant(ValueType::Vector, {Bits(4.0f)});  // only one cell exists
  EXPECT_EQ(Printed(vector), "[4 0 0]");
  DefNode* real = Constant(ValueType::Real, {});
  real->slot = 65535;
  EXPECT_EQ(Printed(real), "0");
  DefNode* text = Constant(ValueType::String, {});
  text->slot = 65535;
  EXPECT_EQ(Printed(text), "\"\"");
}

// A definition keeps the text it printed for the next times: each print gives the same text,
// even once the string block has grown and moved, and the texts that give a message give
// it each time.
TEST_F(NodesTest, DefinitionsPrintTheSameTextEachTime) {
  // FALSE and TRUE are made literals before the cases, so the same nodes in the table print as
  // values, while a new node named FALSE prints its name.
  DefNode* no = Def("FALSE", ValueType::Real, {Bits(0.0f)});
  DefNode* yes = Def("TRUE", ValueType::Real, {Bits(1.0f)});
  context_.booleanLiteralSlots = {no->slot, yes->slot};
  const int32_t text = AddString("two\nlines");
  struct Case {
    ExprNode* node;
    const char* text;
  };
  const Case cases[] = {
      {Def("name"), "name"},
      {Def("FALSE"), "FALSE"},
      {no, "0"},
      {yes, "1"},
      {Constant(ValueType::Real, {Bits(0.1f)}), "0.1"},
      {Constant(ValueType::Vector, {Bits(1.0f), Bits(-2.0f), Bits(0.25f)}), "[1 -2 0.25]"},
      {Constant(ValueType::String, {static_cast<uint32_t>(text)}), "\"two|lines\""},
      {Constant(ValueType::Object, {7}), "??"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printed(c.node), c.text);
    // Appending 4096 bytes grows the block, so the second print shows that the text was not read
    // from the old storage.
    AddString(std::string(4096, 'x'));  // the block grows, and moves
    EXPECT_EQ(Printed(c.node), c.text);
    // The same node as both operands checks that the kept text is given out more than once within
    // one expression.
    EXPECT_EQ(Printed(Bin(c.node, kAdd, c.node)), std::string(c.text) + " + " + c.text);
  }
  EXPECT_EQ(run_.Output(), "");

  const std::string kBadCharacter = "  Erreur : chaîne contenant un caractère non reconnu\n";
  // A string with a control character still prints as it is, but each print repeats the message
  // about the unrecognized character.
  DefNode* odd = Constant(ValueType::String, {static_cast<uint32_t>(AddString("a\x01"))});
  for (int i = 1; i <= 3; ++i) {
    run_.ClearOutput();
    EXPECT_EQ(Printed(odd), "\"a\x01\"");
    EXPECT_EQ(run_.Output(), kBadCharacter);
  }
  // A name with no zero byte after it, at the end of the block, until one is added.
  DefNode* unended = Def("u");
  // The name begins at the current end of the block and "tail" is then appended with no
  // terminator, so the name runs to the end of the block: it prints whole and gives the too-long
  // message on each print.
  unended->name = static_cast<int32_t>(context_.stringBlock.size());
  context_.stringBlock += "tail";
  for (int i = 1; i <= 3; ++i) {
    run_.ClearOutput();
    EXPECT_EQ(Printed(unended), "tail");
    EXPECT_EQ(run_.Output(), "  Chaîne de caractère trop longue\n");
  }
  // Once the terminator is there, the same name prints with no message.
  context_.stringBlock.push_back('\0');
  run_.ClearOutput();
  EXPECT_EQ(Printed(unended), "tail");
  EXPECT_EQ(run_.Output(), "");
}

TEST_F(NodesTest, LongNamesArePrintedAndDeclaredWhole) {
  // Lengths around 64 and far above it: names are neither cut nor given a message at any length.
  for (size_t length : {63u, 64u, 70u, 300u, 5000u}) {
    const std::string name = std::string(length - 10, 'n') + "0123456789";
    DefNode* node = Def(name);
    EXPECT_EQ(Printed(node), name) << length;
    context_.outFile.clear();
    // Declare returns the number of slots the variable takes, 1 for a Real.
    EXPECT_EQ(node->Declare(context_), 1);
    EXPECT_EQ(context_.outFile, name + " : Real");
  }
  // A name that begins with "IMMEDIATE" is not the constant's name.
  DefNode* immediateLike = Def("IMMEDIATE" + std::string(60, '_'));
  EXPECT_EQ(Printed(immediateLike), "IMMEDIATE" + std::string(60, '_'));
  EXPECT_EQ(run_.Output(), "");
}

TEST_F(NodesTest, DeclareWritesNameAndTypeAndMarksTheNode) {
  struct Case {
    ValueType type;
    const char* text;
    int slots;
  };
  // Each type name is written as is; a Vector declares three slots, since its components follow
  // its own slot.
  const Case cases[] = {
      {ValueType::Void, "v : Void", 1},     {ValueType::String, "v : String", 1},
      {ValueType::Real, "v : Real", 1},     {ValueType::Vector, "v : Vector", 3},
      {ValueType::Object, "v : Object", 1}, {ValueType::PObjData, "v : PObjData", 1},
      {ValueType::PFunc, "v : PFunc", 1},
  };
  for (const Case& c : cases) {
    DefNode* node = Def("v", c.type);
    node->flags = image::kSystemFlag;
    context_.outFile.clear();
    EXPECT_EQ(node->Declare(context_), c.slots);
    EXPECT_EQ(context_.outFile, c.text);
    // Declare replaces the flags, here the system flag, with kDeclaredMark, so the node reads as
    // already declared afterwards.
    EXPECT_EQ(node->flags, kDeclaredMark);
  }
  DefNode* odd = Def("w");
  odd->type = 9;  // a malformed image
  context_.outFile.clear();
  EXPECT_EQ(odd->Declare(context_), 1);
  EXPECT_EQ(context_.outFile, "w : ??");
}

TEST_F(NodesTest, DeclareOnAnotherKindStopsTheRun) {
  DefNode* a = Def("a");
  // One node of each kind other than a definition; each must stop the run, not return.
  ExprNode* nodes[] = {Bin(a, kAdd, a), Not(a), Call(a, {}), Return(a), Open(a), Close()};
  for (ExprNode* node : nodes) {
    run_.ClearOutput();
    try {
      node->Declare(context_);
      ADD_FAILURE() << "Declare returned";
    } catch (const SolviError& error) {
      // ReportStop turns the error into exit code 1 and writes the internal error message on the
      // console.
      EXPECT_EQ(ReportStop(run_.Console(), error), 1);
    }
    EXPECT_EQ(run_.Output(),
              "Erreur interne : déclaration d'un élément qui n'est pas une variable\n");
  }
}

TEST_F(NodesTest, SharpStatementPrintsNumberAndFunctionName) {
  context_.functionList.resize(3);
  context_.functionList[2].nameOffset = AddString("think");
  SharpNode* sharp = context_.Make<SharpNode>(0, Code(ValueType::Void));
  sharp->number = 0.5f;
  sharp->function = 2;
  // The number prints in its shortest form, followed by the name of the function at that position
  // in functionList.
  EXPECT_EQ(Printed(sharp), "#0.5 think");
  sharp->number = 12.0f;
  // As a statement the same node gains the indentation and a closing ";".
  EXPECT_EQ(Body({sharp}), "{\r\n  #12 think;\r\n}\r\n");

  // functionList has three entries (0 to 2), so 3 is out of range and printing throws.
  sharp->function = 3;  // not a position in the function list
  EXPECT_THROW(Printed(sharp), SolviError);
}

TEST_F(NodesTest, IfElseLayout) {
  DefNode* x = Def("x");
  DefNode* g = Def("g", ValueType::PFunc);
  DefNode* one = Constant(ValueType::Real, {Bits(1.0f)});
  // An Open writes "if (...) {" and raises the indentation by 2. A Close with isElse writes "}" at
  // the inner level, then "else {" at the outer one and stays inside. A plain Close writes "}" and
  // lowers the indentation again.
  EXPECT_EQ(Body({Open(x), Call(g, {x}), Close(nullptr, true), Bin(x, kAssign, one), Close()}),
            "{\r\n"
            "  if (x) {\r\n"
            "    g(x);\r\n"
            "    }\r\n"
            "  else {\r\n"
            "    x = 1;\r\n"
            "    }\r\n"
            "}\r\n");
  // The Opens and Closes balance, so the indentation is back at the level Body set.
  EXPECT_EQ(context_.indent, 2);
  // An empty else part.
  EXPECT_EQ(Body({Open(x), Close(nullptr, true), Close()}),
            "{\r\n  if (x) {\r\n    }\r\n  else {\r\n    }\r\n}\r\n");
}

TEST_F(NodesTest, LoopsAndNestedBlocks) {
  DefNode* x = Def("x");
  DefNode* y = Def("y");
  DefNode* one = Constant(ValueType::Real, {Bits(1.0f)});
  // isWhile turns the Open into "while"; an Open with no condition becomes "do", and a Close with
  // a condition closes it with "} while (y);".
  EXPECT_EQ(Body({Open(Bin(x, kLess, y), true), Bin(x, kAssign, one), Close()}),
            "{\r\n  while (x < y) {\r\n    x = 1;\r\n    }\r\n}\r\n");
  EXPECT_EQ(Body({Open(nullptr), Bin(x, kAssign, one), Close(y)}),
            "{\r\n  do {\r\n    x = 1;\r\n    } while (y);\r\n}\r\n");
  // Return(nullptr) prints "exit"; the nested Closes bring each level back in turn.
  EXPECT_EQ(Body({Open(x, true), Open(y), Open(nullptr), Return(nullptr), Close(x), Close(),
                  Close(), Return(x)}),
            "{\r\n"
            "  while (x) {\r\n"
            "    if (y) {\r\n"
            "      do {\r\n"
            "        exit;\r\n"
            "        } while (x);\r\n"
            "      }\r\n"
            "    }\r\n"
            "  return x;\r\n"
            "}\r\n");
}

// A Close writes its "}" at the current indentation and then lowers it by 2, clamped at zero: from
// 1 it prints " }" and leaves 0.
TEST_F(NodesTest, IndentationNeverGoesBelowZero) {
  context_.outFile.clear();
  context_.indent = 0;
  PrintStatement(context_, *Close());
  EXPECT_EQ(context_.indent, 0);
  context_.indent = 1;
  PrintStatement(context_, *Close());
  EXPECT_EQ(context_.indent, 0);
  EXPECT_EQ(context_.outFile, "}\r\n }\r\n");
}

// An expression of any depth prints: a source line may hold any number of operators, and a
// hostile image any chain of statements, so printing must not depend on the call stack.
TEST_F(NodesTest, DeepExpressionsPrintWhole) {
  // 100000 levels would overflow the call stack if printing recursed once per level.
  constexpr int kDepth = 100000;
  DefNode* a = Def("a");
  DefNode* b = Def("b");

  // a + b + b + ... groups to the left: no parentheses.
  ExprNode* sum = a;
  for (int i = 0; i < kDepth; ++i) sum = Bin(sum, kAdd, b);
  std::string expected = "a";
  for (int i = 0; i < kDepth; ++i) expected += " + b";
  EXPECT_EQ(Printed(sum), expected);

  // a - (a - (a - ... b)): each right operand of the same level keeps its parentheses.
  ExprNode* difference = b;
  for (int i = 0; i < kDepth; ++i) difference = Bin(a, kSub, difference);
  expected.clear();
  // Every level but the innermost wraps its right operand in parentheses; the closing ones come
  // together at the end.
  for (int i = 0; i < kDepth - 1; ++i) expected += "a - (";
  expected += "a - b" + std::string(kDepth - 1, ')');
  EXPECT_EQ(Printed(difference), expected);

  // !(!(!...a)) inside a return statement, and a call nested in its own first argument.
  ExprNode* negation = a;
  for (int i = 0; i < kDepth; ++i) negation = Not(negation);
  std::string negated;
  for (int i = 0; i < kDepth - 1; ++i) negated += "!(";
  negated += "!a" + std::string(kDepth - 1, ')');
  EXPECT_EQ(Body({Return(negation)}), "{\r\n  return " + negated + ";\r\n}\r\n");
  ExprNode* call = a;
  DefNode* f = Def("f", ValueType::PFunc);
  // Each call takes the previous call as its first argument, so ", b)" for every level has to
  // follow the deep argument in order.
  for (int i = 0; i < kDepth; ++i) call = Call(f, {call, b});
  expected.clear();
  for (int i = 0; i < kDepth; ++i) expected += "f(";
  expected += "a";
  for (int i = 0; i < kDepth; ++i) expected += ", b)";
  EXPECT_EQ(Printed(call), expected);
}

// Printing switches from recursion to a list of pending parts past kRecursivePrintDepth
// levels: the text that follows a deep operand at each level comes out after it, in order,
// whatever the level at which the switch happens.
TEST_F(NodesTest, TextAfterDeepOperandsKeepsItsPlaceAroundTheRecursionDepth) {
  DefNode* a = Def("a");
  DefNode* b = Def("b");
  DefNode* f = Def("f", ValueType::PFunc);
  // Depths just below, at and past the point where printing switches, and one past twice that, so
  // the switch can happen at any level of the tree.
  for (int depth : {1, kRecursivePrintDepth - 1, kRecursivePrintDepth, kRecursivePrintDepth + 1,
                    kRecursivePrintDepth + 2, 2 * kRecursivePrintDepth + 3}) {
    const auto levels = static_cast<size_t>(depth);
    // a - (a - (... (a - b))): depth operators, each right operand but the last in
    // parentheses, which close after it.
    ExprNode* difference = b;
    for (int i = 0; i < depth; ++i) difference = Bin(a, kSub, difference);
    std::string expected;
    for (int i = 1; i < depth; ++i) expected += "a - (";
    expected += "a - b" + std::string(levels - 1, ')');
    EXPECT_EQ(Printed(difference), expected) << depth;
    // The same tree as an if condition checks that the ") {" after the condition also waits for
    // the deep operand.
    EXPECT_EQ(Printed(Open(difference)), "if (" + expected + ") {\r\n") << depth;

    // f(f(... f(a, b) ..., b), b): the separator and the last argument follow the deep one.
    ExprNode* call = a;
    for (int i = 0; i < depth; ++i) call = Call(f, {call, b});
    std::string calls;
    for (int i = 0; i < depth; ++i) calls += "f(";
    calls += "a";
    for (int i = 0; i < depth; ++i) calls += ", b)";
    EXPECT_EQ(Printed(call), calls) << depth;
  }
}

TEST_F(NodesTest, DeepNestingHasNoLimit) {
  DefNode* x = Def("x");
  context_.outFile.clear();
  context_.indent = 2;
  // Each Open raises the indentation by 2 with no upper limit: 2 + 200 × 2 = 402.
  for (int i = 0; i < 200; ++i) PrintStatement(context_, *Open(x));
  EXPECT_EQ(context_.indent, 402);
  PrintStatement(context_, *x);
  // A plain definition printed as a statement gets the full indentation and a ";".
  EXPECT_NE(context_.outFile.find("\r\n" + std::string(402, ' ') + "x;\r\n"), std::string::npos);
}

TEST(NodeAs, FindsTheClassOfANodeAndNothingElse) {
  DefNode def(-1, Code(ValueType::Real));
  BinaryNode binary(0, Code(ValueType::Real));
  NotNode negation(1, Code(ValueType::Real));
  OpenNode open(2, 0);
  CloseNode close(3, 0);
  ExprNode* nodes[] = {&def, &binary, &negation, &open, &close};
  // Among these five kinds, NodeAs gives a non-null result only for the node of the requested
  // class, with or without const.
  for (ExprNode* node : nodes) {
    EXPECT_EQ(NodeAs<DefNode>(node) != nullptr, node == &def);
    EXPECT_EQ(NodeAs<const BinaryNode>(node) != nullptr, node == &binary);
    EXPECT_EQ(NodeAs<NotNode>(node) != nullptr, node == &negation);
    EXPECT_EQ(NodeAs<const OpenNode>(node) != nullptr, node == &open);
    EXPECT_EQ(NodeAs<CloseNode>(node) != nullptr, node == &close);
  }
  EXPECT_EQ(NodeAs<DefNode>(&def), &def);
  const ExprNode* constant = &binary;
  EXPECT_EQ(NodeAs<const BinaryNode>(constant), &binary);
  // A null pointer gives a null result, not an error.
  EXPECT_EQ(NodeAs<const DefNode>(static_cast<const ExprNode*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace solvi
