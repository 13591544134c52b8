// Constant tables indexed by opcode or by value type, shared by both programs. The tables about
// opcodes are derived from image/opcodes.def.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "image/opcode.h"
#include "image/value_type.h"

namespace image {

// Compiler: store opcode chosen by the type of the value copied (indexed by type code 0..6).
inline constexpr std::array<Opcode, kValueTypeCount> kStoreOpcode = {
    Opcode::StoreReal,   Opcode::StoreString,   Opcode::StoreReal, Opcode::StoreVector,
    Opcode::StoreObject, Opcode::StorePObjData, Opcode::StorePFunc};
inline constexpr std::array<Opcode, kValueTypeCount> kStoreFieldOpcode = {
    Opcode::StoreFieldReal,   Opcode::StoreFieldString, Opcode::StoreFieldReal,
    Opcode::StoreFieldVector, Opcode::StoreFieldObject, Opcode::StoreFieldPObjData,
    Opcode::StoreFieldPFunc};

inline constexpr Opcode StoreOpcode(ValueType t) {
  return kStoreOpcode[Code(t)];
}
inline constexpr Opcode StoreFieldOpcode(ValueType t) {
  return kStoreFieldOpcode[Code(t)];
}

// Decompiler typing tables. Each is defined on some families only:
//   ResultType: the typed operators and the stores (MulReal..StoreFieldPFunc);
//   LeftType, RightType: the typed operators (MulReal..FieldAddress);
//   NotOperandType: the negations (NotReal..NotPFunc).
// Outside its families a table answers Void (the decompiler never asks there).
ValueType ResultType(uint16_t op);
ValueType LeftType(uint16_t op);
ValueType RightType(uint16_t op);
ValueType NotOperandType(uint16_t op);

// The operators with which the decompiler prints opcodes (image/opcodes.def).
enum class Operator : uint8_t {
  None,
#define OPERATOR(name, spelling, precedence) name,
#include "image/opcodes.def"
};

// Operator spellings and precedences are indexed by an OperatorIndex: 0 is the assignment,
// and each opcode with an operator of its own (the typed operators and the logical opcodes)
// has the next index in opcode order, so MulReal..FieldAddress give 1..30 and And..BitOr
// give 31..34.
inline constexpr int kAssignmentOperator = 0;
inline constexpr int kOperatorCount = 1
#define OPCODE(name, number, family, a, b, result, op) \
  +(Operator::op != Operator::None && Operator::op != Operator::Assign)
#include "image/opcodes.def"
    ;
std::string_view OperatorSpelling(int index);
int OperatorPrecedence(int index);
int OperatorPrecedence(Operator op);

// OperatorIndex of an opcode: its own index for an opcode with an operator of its own, the
// assignment for a store; any other opcode has no operator and gives -1.
int OperatorIndex(uint16_t op);
inline int OperatorIndex(Opcode op) {
  return OperatorIndex(Code(op));
}

}  // namespace image
