/*
 * Checks that each fixed-size record of a program image is written as little-endian bytes at fixed
 * places and decodes back to an equal record: statements, definitions, 36-byte function records
 * and the 60-byte header, plus the size of one element of each block and the passing of floats as
 * their bit patterns.
 */
#include "image/records.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using image::DefRecord;
using image::FunctionRecord;
using image::ImageHeader;
using image::StatementRecord;

TEST(Records, StatementIsFourLittleEndianWords) {
  // Four 16-bit words; 50 becomes 50, 0 and 0x1234 becomes 0x34, 0x12.
  StatementRecord record{50, 0x1234, 0xFFFE, 7};
  std::vector<uint8_t> bytes(image::kStatementSize);
  image::EncodeStatement(record, bytes.data());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{50, 0, 0x34, 0x12, 0xFE, 0xFF, 7, 0}));
  EXPECT_EQ(image::DecodeStatement(bytes.data()), record);
}

TEST(Records, DefinitionHoldsTypeFlagsSlotAndName) {
  // One byte of type, one of flags, a 16-bit slot and a 32-bit name offset.
  DefRecord record{3, 0x80, 0x0102, 0x01020304};
  std::vector<uint8_t> bytes(image::kDefRecordSize);
  image::EncodeDefRecord(record, bytes.data());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{3, 0x80, 0x02, 0x01, 0x04, 0x03, 0x02, 0x01}));
  EXPECT_EQ(image::DecodeDefRecord(bytes.data()), record);
}

TEST(Records, FunctionRecordFieldsInOrder) {
  FunctionRecord record;
  // A negative value is written in two's complement: -12 gives F4 FF FF FF.
  record.firstStatement = -12;
  record.firstLocalSlot = 40;
  record.localSlotCount = 4;
  record.resultType = 2;
  record.nameOffset = 12;
  record.sourceFileOffset = 20;
  record.paramCount = 2;
  // Seven 32-bit fields take 28 bytes, and the eight parameter sizes are single bytes after them,
  // making 36.
  record.paramSizes = {3, 1, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> bytes(image::kFunctionRecordSize);
  ASSERT_EQ(bytes.size(), 36u);
  image::EncodeFunctionRecord(record, bytes.data());
  std::vector<uint8_t> expected = {0xF4, 0xFF, 0xFF, 0xFF, 40, 0, 0, 0, 4,  0, 0, 0,
                                   2,    0,    0,    0,    12, 0, 0, 0, 20, 0, 0, 0,
                                   2,    0,    0,    0,    3,  1, 0, 0, 0,  0, 0, 0};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(image::DecodeFunctionRecord(bytes.data()), record);
}

TEST(Records, HeaderPlacesEachBlockPairAtEightTimesItsNumber) {
  ImageHeader header;
  header.version = 6;
  header.codesysNumber = -3;
  // Block n gets offset 100n and count n, so each pair's place in the output is easy to spot.
  for (int n = 1; n <= 6; ++n) {
    header.blockOffset[n] = 100 * n;
    header.blockCount[n] = n;
  }
  header.fieldSlotCount = 9;
  std::vector<uint8_t> bytes(image::kHeaderSize);
  ASSERT_EQ(bytes.size(), 60u);
  image::EncodeHeader(header, bytes.data());
  EXPECT_EQ(image::GetInt32(bytes.data()), 6);
  EXPECT_EQ(image::GetInt32(bytes.data() + 4), -3);
  // The version and codesys number fill the first pair's place at 0 and 4, and fieldSlotCount
  // follows block 6 at 56.
  EXPECT_EQ(image::GetInt32(bytes.data() + 40), 500);  // block 5 offset
  EXPECT_EQ(image::GetInt32(bytes.data() + 44), 5);    // block 5 count
  EXPECT_EQ(image::GetInt32(bytes.data() + 48), 600);  // block 6 offset
  EXPECT_EQ(image::GetInt32(bytes.data() + 56), 9);
  EXPECT_EQ(image::DecodeHeader(bytes.data()), header);
}

TEST(Records, BlockElementSizes) {
  // Index 0 is no block and has size 0; statements and both definition blocks use 8 bytes,
  // functions 36, strings 1, slots 4.
  const int32_t expected[] = {0, 8, 8, 8, 36, 1, 4};
  for (int n = 0; n <= 6; ++n) EXPECT_EQ(image::BlockElementSize(n), expected[n]) << n;
  // Numbers past block 6 give 0.
  EXPECT_EQ(image::BlockElementSize(7), 0);
}

TEST(Records, FloatsTravelAsTheirBits) {
  std::vector<uint8_t> bytes(4);
  // 1.0f has the bit pattern 0x3F800000, written low byte first.
  image::PutInt32(bytes.data(), image::FloatBits(1.0f));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}));
  EXPECT_EQ(image::FloatFromBits(image::FloatBits(-2.5f)), -2.5f);
}

}  // namespace
