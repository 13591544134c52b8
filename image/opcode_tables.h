// Constant tables indexed by opcode or by value type, shared by both programs.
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
    Opcode::StoreFieldReal,   Opcode::StoreFieldString,   Opcode::StoreFieldReal,
    Opcode::StoreFieldVector, Opcode::StoreFieldObject, Opcode::StoreFieldPObjData,
    Opcode::StoreFieldPFunc};

inline constexpr Opcode StoreOpcode(ValueType t) { return kStoreOpcode[TypeCode(t)]; }
inline constexpr Opcode StoreFieldOpcode(ValueType t) { return kStoreFieldOpcode[TypeCode(t)]; }

// Decompiler typing tables. Each is defined on a range of opcodes only:
//   ResultType: 1..42; LeftType, RightType: 1..30; NotOperandType: 44..48.
// Outside its range a table answers Void (the decompiler never asks there).
ValueType ResultType(uint16_t op);
ValueType LeftType(uint16_t op);
ValueType RightType(uint16_t op);
ValueType NotOperandType(uint16_t op);

// Operator spellings and precedences, indexed by OperatorIndex 0..34.
inline constexpr int kOperatorCount = 35;
inline constexpr int kAssignmentOperator = 0;
std::string_view OperatorSpelling(int index);
int OperatorPrecedence(int index);

// OperatorIndex of an opcode: 1..30 give their own number, 62..65 give 31..34, stores
// (31..42) give 0 (assignment); any other opcode has no operator and gives -1.
int OperatorIndex(uint16_t op);

}  // namespace image
