// The instruction set carried by block 1 of a program image.
#pragma once

#include <cstdint>

namespace image {

enum class Opcode : uint16_t {
  EndFunction = 0,
  MulReal = 1,
  MulVector = 2,
  MulRealVector = 3,
  MulVectorReal = 4,
  DivReal = 5,
  AddReal = 6,
  AddVector = 7,
  SubReal = 8,
  SubVector = 9,
  EqReal = 10,
  EqVector = 11,
  EqString = 12,
  EqObject = 13,
  EqPFunc = 14,
  NeReal = 15,
  NeVector = 16,
  NeString = 17,
  NeObject = 18,
  NePFunc = 19,
  LessEqual = 20,
  GreaterEqual = 21,
  Less = 22,
  Greater = 23,
  LoadReal = 24,
  LoadVector = 25,
  LoadString = 26,
  LoadObject = 27,
  LoadPObjData = 28,
  LoadPFunc = 29,
  FieldAddress = 30,
  StoreReal = 31,
  StoreVector = 32,
  StoreString = 33,
  StoreObject = 34,
  StorePObjData = 35,
  StorePFunc = 36,
  StoreFieldReal = 37,
  StoreFieldVector = 38,
  StoreFieldString = 39,
  StoreFieldObject = 40,
  StoreFieldPObjData = 41,
  StoreFieldPFunc = 42,
  Return = 43,
  NotReal = 44,
  NotVector = 45,
  NotString = 46,
  NotObject = 47,
  NotPFunc = 48,
  JumpIf = 49,
  JumpIfNot = 50,
  Call0 = 51,
  Call1 = 52,
  Call2 = 53,
  Call3 = 54,
  Call4 = 55,
  Call5 = 56,
  Call6 = 57,
  Call7 = 58,
  Call8 = 59,
  Sharp = 60,
  Jump = 61,
  And = 62,
  Or = 63,
  BitAnd = 64,
  BitOr = 65,
};

inline constexpr int kOpcodeCount = 66;
inline constexpr int kMaxCallArguments = 8;

inline constexpr uint16_t OpCode(Opcode op) { return static_cast<uint16_t>(op); }

// Call opcode for a call with n arguments (0..8).
inline constexpr Opcode CallOpcode(int n) {
  return static_cast<Opcode>(OpCode(Opcode::Call0) + n);
}

// Name of an opcode as the enumeration spells it ("MulReal"); "?" outside 0..65.
const char* OpcodeName(uint16_t op);

}  // namespace image
