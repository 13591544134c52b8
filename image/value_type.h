// Value types of the program image and their constant tables.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "image/enum_code.h"

namespace image {

enum class ValueType : uint8_t {
  Void = 0,
  String = 1,
  Real = 2,
  Vector = 3,
  Object = 4,
  PObjData = 5,
  PFunc = 6,
};

inline constexpr int kValueTypeCount = 7;

// The spelling of each type as the decompiler prints it.
inline constexpr std::array<std::string_view, kValueTypeCount> kTypeNames = {
    "Void", "String", "Real", "Vector", "Object", "PObjData", "PFunc"};

// Number of global slots that a value of each type occupies.
inline constexpr std::array<uint16_t, kValueTypeCount> kSlotSizes = {1, 1, 1, 3, 1, 1, 1};

inline constexpr bool IsValidType(int code) {
  return code >= 0 && code < kValueTypeCount;
}

// Name of a type code; codes outside 0..6 (malformed images) give "??".
inline constexpr std::string_view TypeName(int code) {
  return IsValidType(code) ? kTypeNames[code] : std::string_view("??");
}

inline constexpr uint16_t SlotSize(ValueType t) {
  return kSlotSizes[Code(t)];
}

}  // namespace image
