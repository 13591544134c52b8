// The instruction set carried by block 1 of a program image: the opcodes, their families and
// the roles of their operands, all derived from image/opcodes.def.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "image/enum_code.h"

namespace image {

enum class Opcode : uint16_t {
#define OPCODE(name, number, family, a, b, result, op) name = number,
#include "image/opcodes.def"
};

inline constexpr int kOpcodeCount = 0
#define OPCODE(name, number, family, a, b, result, op) +1
#include "image/opcodes.def"
    ;

// The length of the longest opcode name ("StoreFieldPObjData").
inline constexpr size_t kLongestOpcodeName = std::max({
#define OPCODE(name, number, family, a, b, result, op) sizeof(#name) - 1,
#include "image/opcodes.def"
});

enum class OpcodeFamily : uint8_t {
#define FAMILY(name, a, b, c) name,
#include "image/opcodes.def"
  Unknown,  // a number that is no opcode (above 65), found in a damaged image
};

// What a statement does with each operand (see image/opcodes.def).
enum class OperandRole : uint8_t { Unused, Read, Written, Jump };
struct OperandRoles {
  OperandRole a = OperandRole::Unused;
  OperandRole b = OperandRole::Unused;
  OperandRole c = OperandRole::Unused;
};

inline constexpr std::array<OpcodeFamily, kOpcodeCount> kOpcodeFamilies = {
#define OPCODE(name, number, family, a, b, result, op) OpcodeFamily::family,
#include "image/opcodes.def"
};

inline constexpr std::array<OperandRoles, Code(OpcodeFamily::Unknown) + 1> kFamilyRoles = {{
#define FAMILY(name, a, b, c) {OperandRole::a, OperandRole::b, OperandRole::c},
#include "image/opcodes.def"
    {},  // Unknown: nothing is read or written
}};

// The family of an opcode number as it stands in a statement; Unknown above 65.
inline constexpr OpcodeFamily FamilyOf(uint16_t op) {
  return op < kOpcodeCount ? kOpcodeFamilies[op] : OpcodeFamily::Unknown;
}
inline constexpr OpcodeFamily FamilyOf(Opcode op) {
  return FamilyOf(Code(op));
}

inline constexpr OperandRoles RolesOf(uint16_t op) {
  return kFamilyRoles[Code(FamilyOf(op))];
}

// a op b with the operand and result types of the typing tables: products, sums, comparisons
// (MulReal..Greater) and field accesses a.b (LoadReal..FieldAddress).
inline constexpr bool IsTypedOperator(uint16_t op) {
  return FamilyOf(op) == OpcodeFamily::Binary || FamilyOf(op) == OpcodeFamily::FieldAccess;
}
// a.b, whose left side is an Object (LoadReal..FieldAddress).
inline constexpr bool IsFieldAccess(uint16_t op) {
  return FamilyOf(op) == OpcodeFamily::FieldAccess;
}
// A plain copy into a slot (StoreReal..StorePFunc).
inline constexpr bool IsPlainStore(uint16_t op) {
  return FamilyOf(op) == OpcodeFamily::Store;
}
// A copy into the field of an object (StoreFieldReal..StoreFieldPFunc).
inline constexpr bool IsFieldStore(uint16_t op) {
  return FamilyOf(op) == OpcodeFamily::FieldStore;
}
// Any copy, printed as an assignment (StoreReal..StoreFieldPFunc).
inline constexpr bool IsStore(uint16_t op) {
  return IsPlainStore(op) || IsFieldStore(op);
}
// !a (NotReal..NotPFunc).
inline constexpr bool IsNot(uint16_t op) {
  return FamilyOf(op) == OpcodeFamily::Not;
}
// A call with 0 to 8 arguments (Call0..Call8).
inline constexpr bool IsCall(uint16_t op) {
  return FamilyOf(op) == OpcodeFamily::Call;
}
// &&, ||, & and |, which take both operands as Real (And..BitOr).
inline constexpr bool IsLogical(uint16_t op) {
  return FamilyOf(op) == OpcodeFamily::Logical;
}
// A statement that moves control by a distance (JumpIf, JumpIfNot, Jump).
inline constexpr bool IsJump(uint16_t op) {
  return FamilyOf(op) == OpcodeFamily::ConditionalJump || FamilyOf(op) == OpcodeFamily::Jump;
}

// The most arguments that a call passes: one per call opcode after Call0.
inline constexpr int kMaxCallArguments = Code(Opcode::Call8) - Code(Opcode::Call0);

// The call opcode for a call with n arguments (0..8), and the other way round.
inline constexpr Opcode CallOpcode(int n) {
  return static_cast<Opcode>(Code(Opcode::Call0) + n);
}
inline constexpr int CallArgumentCount(uint16_t op) {
  return op - Code(Opcode::Call0);
}

// Name of an opcode as the enumeration spells it ("MulReal"); "?" outside 0..65.
const char* OpcodeName(uint16_t op);

}  // namespace image
