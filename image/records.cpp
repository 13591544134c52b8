/*
 * Gives the fixed little-endian layout of the header and records, independent of host byte order.
 * Each Encode function writes fields at fixed byte offsets through PutInt16/PutInt32, and the
 * matching Decode function reads them back through GetUInt16/GetInt32. The header holds version at
 * 0, codesysNumber at 4, block n's offset at 8n and its count at 8n + 4, and fieldSlotCount at 56,
 * which makes 60 bytes.
 */
#include "image/records.h"

#include <bit>
#include <cstring>

namespace image {

void PutInt16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value & 0xFF);
  out[1] = static_cast<uint8_t>(value >> 8);
}

void PutInt32(uint8_t* out, uint32_t value) {
  // Byte i holds bits 8i to 8i+7, lowest first. For example, 0x12345678 is written as 78 56 34 12.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

uint16_t GetUInt16(const uint8_t* in) {
  return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

// Builds the value unsigned, then converts with two's complement, so FF FF FF FF reads as -1. This
// is how a damaged count becomes the negative value that CheckBlocks rejects.
int32_t GetInt32(const uint8_t* in) {
  uint32_t v = static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
               (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
  return static_cast<int32_t>(v);
}

// bit_cast keeps the exact bit pattern, NaN payloads included, where a value conversion would not.
uint32_t FloatBits(float value) {
  return std::bit_cast<uint32_t>(value);
}
float FloatFromBits(uint32_t bits) {
  return std::bit_cast<float>(bits);
}

void EncodeHeader(const ImageHeader& header, uint8_t* out) {
  PutInt32(out, static_cast<uint32_t>(header.version));
  PutInt32(out + 4, static_cast<uint32_t>(header.codesysNumber));
  for (int n = 1; n <= kBlockCount; ++n) {
    // For block 6, the offset goes at 48 and the count at 52.
    PutInt32(out + 8 * n, static_cast<uint32_t>(header.blockOffset[n]));
    PutInt32(out + 8 * n + 4, static_cast<uint32_t>(header.blockCount[n]));
  }
  PutInt32(out + 56, static_cast<uint32_t>(header.fieldSlotCount));
}

ImageHeader DecodeHeader(const uint8_t* in) {
  ImageHeader header;
  header.version = GetInt32(in);
  header.codesysNumber = GetInt32(in + 4);
  for (int n = 1; n <= kBlockCount; ++n) {
    header.blockOffset[n] = GetInt32(in + 8 * n);
    header.blockCount[n] = GetInt32(in + 8 * n + 4);
  }
  header.fieldSlotCount = GetInt32(in + 56);
  return header;
}

void EncodeStatement(const StatementRecord& record, uint8_t* out) {
  PutInt16(out, record.op);
  PutInt16(out + 2, record.a);
  PutInt16(out + 4, record.b);
  PutInt16(out + 6, record.c);
}

StatementRecord DecodeStatement(const uint8_t* in) {
  return StatementRecord{GetUInt16(in), GetUInt16(in + 2), GetUInt16(in + 4), GetUInt16(in + 6)};
}

void EncodeDefRecord(const DefRecord& record, uint8_t* out) {
  // type at 0, flags at 1, slot at 2 and 3, nameOffset at 4 to 7, which is the same layout the
  // static_asserts of program_image.cpp require in memory.
  out[0] = record.type;
  out[1] = record.flags;
  PutInt16(out + 2, record.slot);
  PutInt32(out + 4, static_cast<uint32_t>(record.nameOffset));
}

DefRecord DecodeDefRecord(const uint8_t* in) {
  return DefRecord{in[0], in[1], GetUInt16(in + 2), GetInt32(in + 4)};
}

void EncodeFunctionRecord(const FunctionRecord& record, uint8_t* out) {
  PutInt32(out, static_cast<uint32_t>(record.firstStatement));
  PutInt32(out + 4, static_cast<uint32_t>(record.firstLocalSlot));
  PutInt32(out + 8, static_cast<uint32_t>(record.localSlotCount));
  PutInt32(out + 12, static_cast<uint32_t>(record.resultType));
  PutInt32(out + 16, static_cast<uint32_t>(record.nameOffset));
  PutInt32(out + 20, static_cast<uint32_t>(record.sourceFileOffset));
  PutInt32(out + 24, static_cast<uint32_t>(record.paramCount));
  // Parameter sizes are single bytes, so they are copied as they stand at 28 to 35, filling the
  // 36-byte record.
  std::memcpy(out + 28, record.paramSizes.data(), 8);
}

FunctionRecord DecodeFunctionRecord(const uint8_t* in) {
  FunctionRecord record;
  record.firstStatement = GetInt32(in);
  record.firstLocalSlot = GetInt32(in + 4);
  record.localSlotCount = GetInt32(in + 8);
  record.resultType = GetInt32(in + 12);
  record.nameOffset = GetInt32(in + 16);
  record.sourceFileOffset = GetInt32(in + 20);
  record.paramCount = GetInt32(in + 24);
  std::memcpy(record.paramSizes.data(), in + 28, 8);
  return record;
}

}  // namespace image
