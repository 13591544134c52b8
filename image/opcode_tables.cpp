#include "image/opcode_tables.h"

namespace image {
namespace {

using VT = ValueType;
constexpr VT V = VT::Void, S = VT::String, R = VT::Real, Vec = VT::Vector, O = VT::Object,
             F = VT::PFunc;

// Index 0 is unused in the three binary tables (EndFunction has no operands).
constexpr std::array<VT, 43> kResultType = {
    V,                                     // 0
    R,   R,   Vec, Vec, R,                 // 1..5
    R,   Vec, R,   Vec,                    // 6..9
    R,   R,   R,   R,   R,                 // 10..14
    R,   R,   R,   R,   R,                 // 15..19
    R,   R,   R,   R,                      // 20..23
    R,   Vec, S,   O,   V,   F,   V,       // 24..30
    R,   V,   S,   O,   V,   V,            // 31..36
    R,   Vec, S,   O,   V,   F,            // 37..42
};

constexpr std::array<VT, 31> kLeftType = {
    V,                                     // 0
    R,   Vec, R,   Vec, R,                 // 1..5
    R,   Vec, R,   Vec,                    // 6..9
    R,   Vec, S,   O,   F,                 // 10..14
    R,   Vec, S,   O,   F,                 // 15..19
    R,   R,   R,   R,                      // 20..23
    V,   V,   V,   V,   V,   V,   V,       // 24..30
};

constexpr std::array<VT, 31> kRightType = {
    V,                                     // 0
    R,   Vec, Vec, R,   R,                 // 1..5
    R,   Vec, R,   Vec,                    // 6..9
    R,   Vec, S,   O,   F,                 // 10..14
    R,   Vec, S,   O,   F,                 // 15..19
    R,   R,   R,   R,                      // 20..23
    V,   V,   V,   V,   V,   V,   V,       // 24..30
};

constexpr std::array<VT, 5> kNotOperandType = {R, V, S, O, F};  // 44..48

constexpr std::array<std::string_view, kOperatorCount> kSpelling = {
    " = ",                                   // 0
    " * ", " * ", " * ", " * ", " / ",       // 1..5
    " + ", " + ", " - ", " - ",              // 6..9
    " == ", " == ", " == ", " == ", " == ",  // 10..14
    " != ", " != ", " != ", " != ", " != ",  // 15..19
    " <= ", " >= ", " < ", " > ",            // 20..23
    ".", ".", ".", ".", ".", ".", ".",       // 24..30
    " && ", " || ", " & ", " | ",            // 31..34
};

constexpr std::array<int, kOperatorCount> kPrecedence = {
    60,                          // 0
    20, 20, 20, 20, 20,          // 1..5
    30, 30, 30, 30,              // 6..9
    40, 40, 40, 40, 40,          // 10..14
    40, 40, 40, 40, 40,          // 15..19
    40, 40, 40, 40,              // 20..23
    10, 10, 10, 10, 10, 10, 10,  // 24..30
    50, 50, 50, 50,              // 31..34
};

}  // namespace

ValueType ResultType(uint16_t op) { return op >= 1 && op <= 42 ? kResultType[op] : V; }
ValueType LeftType(uint16_t op) { return op >= 1 && op <= 30 ? kLeftType[op] : V; }
ValueType RightType(uint16_t op) { return op >= 1 && op <= 30 ? kRightType[op] : V; }
ValueType NotOperandType(uint16_t op) {
  return op >= 44 && op <= 48 ? kNotOperandType[op - 44] : V;
}

std::string_view OperatorSpelling(int index) {
  return index >= 0 && index < kOperatorCount ? kSpelling[index] : std::string_view();
}

int OperatorPrecedence(int index) {
  return index >= 0 && index < kOperatorCount ? kPrecedence[index] : 0;
}

int OperatorIndex(uint16_t op) {
  if (op >= 1 && op <= 30) return op;
  if (op >= 31 && op <= 42) return kAssignmentOperator;
  if (op >= 62 && op <= 65) return op - 31;
  return -1;
}

const char* OpcodeName(uint16_t op) {
  static constexpr const char* kNames[kOpcodeCount] = {
      "EndFunction",      "MulReal",        "MulVector",          "MulRealVector",
      "MulVectorReal",    "DivReal",        "AddReal",            "AddVector",
      "SubReal",          "SubVector",      "EqReal",             "EqVector",
      "EqString",         "EqObject",       "EqPFunc",            "NeReal",
      "NeVector",         "NeString",       "NeObject",           "NePFunc",
      "LessEqual",        "GreaterEqual",   "Less",               "Greater",
      "LoadReal",         "LoadVector",     "LoadString",         "LoadObject",
      "LoadPObjData",     "LoadPFunc",      "FieldAddress",       "StoreReal",
      "StoreVector",      "StoreString",    "StoreObject",        "StorePObjData",
      "StorePFunc",       "StoreFieldReal", "StoreFieldVector",   "StoreFieldString",
      "StoreFieldObject", "StoreFieldPObjData", "StoreFieldPFunc", "Return",
      "NotReal",          "NotVector",      "NotString",          "NotObject",
      "NotPFunc",         "JumpIf",         "JumpIfNot",          "Call0",
      "Call1",            "Call2",          "Call3",              "Call4",
      "Call5",            "Call6",          "Call7",              "Call8",
      "Sharp",            "Jump",           "And",                "Or",
      "BitAnd",           "BitOr"};
  return op < kOpcodeCount ? kNames[op] : "?";
}

}  // namespace image
