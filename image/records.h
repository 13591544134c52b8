// Records of the program image and their little-endian byte form.
//
// An image is a 60-byte header followed by six blocks of fixed-size records:
//   1 statements, 2 global definitions, 3 field definitions, 4 functions,
//   5 strings (bytes), 6 global slot values (4 bytes each).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace image {

inline constexpr int kBlockCount = 6;
inline constexpr int32_t kImageVersion = 6;
inline constexpr size_t kHeaderSize = 60;
inline constexpr size_t kStatementSize = 8;
inline constexpr size_t kDefRecordSize = 8;
inline constexpr size_t kFunctionRecordSize = 36;

// Record size of block n (1..6); entry 0 is 0.
inline constexpr std::array<int32_t, kBlockCount + 1> kBlockElementSize = {0, 8, 8, 8, 36, 1, 4};
inline constexpr int32_t BlockElementSize(int block) {
  return block >= 1 && block <= kBlockCount ? kBlockElementSize[block] : 0;
}

// Block numbers.
inline constexpr int kStatementBlock = 1;
inline constexpr int kGlobalDefBlock = 2;
inline constexpr int kFieldDefBlock = 3;
inline constexpr int kFunctionBlock = 4;
inline constexpr int kStringBlock = 5;
inline constexpr int kGlobalValueBlock = 6;

// Reserved global slots.
inline constexpr uint16_t kReturnSlot = 1;
inline constexpr uint16_t kFirstArgumentSlot = 4;
inline constexpr uint16_t kReservedSlotCount = 28;  // slots 0..27
// First slot of call argument i (1..8).
inline constexpr uint16_t ArgumentSlot(int i) {
  return static_cast<uint16_t>(3 * i + 1);
}

// Definition flag of system definitions.
inline constexpr uint8_t kSystemFlag = 0x80;
// String offset of the name of every anonymous constant.
inline constexpr int32_t kImmediateOffset = 2;
inline constexpr std::string_view kImmediateName = "IMMEDIATE";
inline constexpr std::string_view kEndSysGlobalsName = "end_sys_globals";
inline constexpr std::string_view kEndSysFieldsName = "end_sys_fields";

struct ImageHeader {
  int32_t version = 0;
  int32_t codesysNumber = 0;
  // Indexed by block number 1..6; entry 0 unused.
  std::array<int32_t, kBlockCount + 1> blockOffset{};
  std::array<int32_t, kBlockCount + 1> blockCount{};
  int32_t fieldSlotCount = 0;

  bool operator==(const ImageHeader&) const = default;
};

struct StatementRecord {
  uint16_t op = 0;
  uint16_t a = 0;
  uint16_t b = 0;
  uint16_t c = 0;

  bool operator==(const StatementRecord&) const = default;
};

struct DefRecord {
  uint8_t type = 0;
  uint8_t flags = 0;
  uint16_t slot = 0;
  int32_t nameOffset = 0;

  bool operator==(const DefRecord&) const = default;
};

struct FunctionRecord {
  int32_t firstStatement = 0;
  int32_t firstLocalSlot = 0;
  int32_t localSlotCount = 0;
  int32_t resultType = 0;
  int32_t nameOffset = 0;
  int32_t sourceFileOffset = 0;
  int32_t paramCount = 0;
  std::array<uint8_t, 8> paramSizes{};

  bool operator==(const FunctionRecord&) const = default;
};

// Little-endian helpers.
void PutInt16(uint8_t* out, uint16_t value);
void PutInt32(uint8_t* out, uint32_t value);
uint16_t GetUInt16(const uint8_t* in);
int32_t GetInt32(const uint8_t* in);
uint32_t FloatBits(float value);
float FloatFromBits(uint32_t bits);

// Encoding writes exactly the record size at out; decoding reads it from in.
void EncodeHeader(const ImageHeader& header, uint8_t* out);
ImageHeader DecodeHeader(const uint8_t* in);
void EncodeStatement(const StatementRecord& record, uint8_t* out);
StatementRecord DecodeStatement(const uint8_t* in);
void EncodeDefRecord(const DefRecord& record, uint8_t* out);
DefRecord DecodeDefRecord(const uint8_t* in);
void EncodeFunctionRecord(const FunctionRecord& record, uint8_t* out);
FunctionRecord DecodeFunctionRecord(const uint8_t* in);

}  // namespace image
